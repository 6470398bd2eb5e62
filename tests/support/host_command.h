// Test support: a command line run through the host's shell, for the tests
// that look at what the product wrote with the host's own tools.
#pragma once

#include <string>

namespace kestrova::testing_support {

/// What a command printed on standard output, and how it ended.
struct CommandOutput {
  /// The exit code; -1 when the command could not be started or did not end
  /// normally (a signal).
  int exitCode = -1;
  std::string text;
};

/// Runs COMMAND (UTF-8) through the host's shell and reads its standard
/// output to the end.
CommandOutput RunHostCommand(const std::string& command);

}  // namespace kestrova::testing_support
