// A program runner for tests: records what it was asked to start.
#pragma once

#include <string>
#include <vector>

#include "platform/program_runner.h"

namespace kestrova::platform {

/// Records what it was asked to run; answers `starts`.
class FakeProgramRunner : public ProgramRunner {
 public:
  struct Call {
    std::string what;  // "exec" or "open"
    std::string commandOrTarget;
    std::string parameters;
    std::string directory;  // the open's directory, or the current one of an exec
    ShowState show;
  };
  bool WinExec(const std::string& commandLine, ShowState show) override;
  bool ShellOpen(const std::string& target, const std::string& parameters,
                 const std::string& directory, ShowState show) override;
  void ShellChangeNotify() override { ++changeNotifications; }
  bool SetCurrentDirectory(const std::string& windowsDir) override;
  std::string CurrentDirectory() override { return currentDirectory; }

  bool starts = true;
  std::vector<Call> calls;
  int changeNotifications = 0;
  std::string currentDirectory = "C:\\";
  /// SetCurrentDirectory succeeds only for these, unless empty (then for any).
  std::vector<std::string> existingDirectories;
};

}  // namespace kestrova::platform
