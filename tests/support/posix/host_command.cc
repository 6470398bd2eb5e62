/*
 * Runs a command through popen, collects its output until end of file, then takes the exit code
 * from pclose.
 */
#include "support/host_command.h"

#include <stdio.h>
#include <sys/wait.h>

namespace kestrova::testing_support {

CommandOutput RunHostCommand(const std::string& command) {
  CommandOutput out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, got);
  const int status = pclose(pipe);
  // A shell that ends with exit 3 gives 3.
  out.exitCode = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

}  // namespace kestrova::testing_support
