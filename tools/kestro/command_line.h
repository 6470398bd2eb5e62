// The viewer's command line: a document to open and "--screenshot FILE".
#pragma once

#include <string>
#include <vector>

namespace kestrova::kestro {

struct CommandLine {
  std::string document;    // empty when none (UTF-8)
  std::string screenshot;  // the picture to write and end; empty when none
};

/// Reads ARGUMENTS (without the program's own name). The shell passes
/// "Kestro.exe %1" unquoted, so a document path with blanks arrives in
/// pieces: they are joined again with one blank each.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

}  // namespace kestrova::kestro
