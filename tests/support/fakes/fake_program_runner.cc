/*
 * Records start requests instead of running them and answers with the preset starts, so a failed
 * start is recorded too.
 */
#include "support/fakes/fake_program_runner.h"

#include "platform/case_fold.h"

namespace kestrova::platform {

bool FakeProgramRunner::WinExec(const std::string& commandLine, ShowState show) {
  calls.push_back({"exec", commandLine, "", currentDirectory, show});
  return starts;
}

bool FakeProgramRunner::ShellOpen(const std::string& target, const std::string& parameters,
                                  const std::string& directory, ShowState show) {
  calls.push_back({"open", target, parameters, directory, show});
  return starts;
}

bool FakeProgramRunner::SetCurrentDirectory(const std::string& windowsDir) {
  // An empty list accepts any directory. Otherwise an entry must match, letter case aside, and a
  // refusal leaves currentDirectory unchanged.
  if (!existingDirectories.empty()) {
    bool known = false;
    for (const auto& d : existingDirectories) known = known || EqualsIgnoreCase(d, windowsDir);
    if (!known) return false;
  }
  currentDirectory = windowsDir;
  return true;
}

}  // namespace kestrova::platform
