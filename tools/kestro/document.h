// A Kestrova document (".kvi" portfolio, ".kvs" strategy) as the viewer
// opens it: a short text file that names the group and, optionally, the
// instrument to show:
//
//   [Kestrova]
//   Grupa=Fundusze_Inwestycyjne
//   Instrument=2003
//
// The shell passes the document as the only argument ("Kestro.exe %1").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/file_system.h"

namespace kestrova::kestro {

struct Document {
  platform::NativePath file;  // host path
  std::string group;          // Grupa
  int32_t instrument = 0;     // Instrument; 0 when not given
};

/// The host path of ARGUMENT: the argument itself when such a file exists,
/// else the Windows path mapped onto the machine.
platform::NativePath DocumentPath(const std::string& argument);

/// Reads the document ARGUMENT. Nothing with REASON set (Polish, for the
/// user) when it is no readable Kestrova document.
std::optional<Document> ReadDocument(const std::string& argument, std::string& reason);

/// The message that names a document that cannot be opened.
std::string DocumentErrorText(const std::string& argument, const std::string& reason);

}  // namespace kestrova::kestro
