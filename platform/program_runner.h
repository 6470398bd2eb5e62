// Starting programs and documents: WinExec, ShellExecuteW "open",
// SHChangeNotify, and the current directory programs are started in.
#pragma once

#include <string>

namespace kestrova::platform {

enum class ShowState { Hidden = 0, Normal = 1, Minimized = 2, Maximized = 3 };

class ProgramRunner {
 public:
  virtual ~ProgramRunner() = default;
  /// Runs a command line ("cmd.exe /c PROGRAM ARGS" or "PROGRAM ARGS") in the
  /// current directory; true when it started.
  virtual bool WinExec(const std::string& commandLine, ShowState show) = 0;
  /// Opens a file, program or address as the shell does; true when it started.
  virtual bool ShellOpen(const std::string& target, const std::string& parameters,
                         const std::string& directory, ShowState show) = 0;
  /// Tells the shell that file associations changed.
  virtual void ShellChangeNotify() = 0;
  /// SetCurrentDirectoryW: makes the folder (a Windows path) the current
  /// directory of the whole program, against which WinExec finds a program
  /// given without a folder; false when the folder cannot be entered.
  virtual bool SetCurrentDirectory(const std::string& windowsDir);
  /// The current directory as a Windows path (without a closing "\").
  virtual std::string CurrentDirectory();
};

}  // namespace kestrova::platform
