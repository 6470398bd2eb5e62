// Test support: a machine root of its own in a temporary folder, and real
// child processes run from copies of /bin/sleep under chosen image names.
// The children and the copies of sleep are Linux's (support/posix/); on
// Windows the machine ends what runs below it (support/win32/).
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "support/host_files.h"
#include "support/temporary_folder.h"

namespace kestrova::testing_support {

/// Makes a fresh temporary folder the current machine (with drive C:) for
/// the life of the object; ends every process still running from a program
/// below it, then removes it.
class ScratchMachine {
 public:
  ScratchMachine();
  ~ScratchMachine();
  ScratchMachine(const ScratchMachine&) = delete;
  ScratchMachine& operator=(const ScratchMachine&) = delete;

  const std::filesystem::path& Root() const { return folder_.Path(); }
  /// The host path of a Windows path of this machine.
  std::filesystem::path Host(const std::string& windowsPath) const;
  /// Copies /bin/sleep to the Windows path (creating its folders). Linux only.
  std::filesystem::path InstallSleep(const std::string& windowsPath) const;

  /// Kills (SIGKILL; TerminateProcess on Windows) every process whose
  /// executable lies below FOLDER.
  static void EndProgramsBelow(const std::filesystem::path& folder);

 private:
  TemporaryFolder folder_{"kv-machine-"};
  platform::ScopedMachineRoot root_;
};

/// A child of the test process running PROGRAM with ARGS; killed and reaped
/// when the object ends. Linux only.
class ChildProcess {
 public:
  ChildProcess(const std::filesystem::path& program, std::vector<std::string> args);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  /// Waits for the child to end; its wait status.
  int Reap();
  /// Waits until the child runs the program (its executable is no longer the
  /// test's own), so that a snapshot shows its image name.
  bool WaitUntilExecuted(const std::filesystem::path& program) const;

 private:
  pid_t pid_ = -1;
};

}  // namespace kestrova::testing_support
