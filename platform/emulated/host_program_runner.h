// Running programs and opening documents on this host.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/program_runner.h"

namespace kestrova::platform {

/// What a command line asks to run: "cmd.exe /c PROGRAM ARGS" stands for
/// PROGRAM ARGS; any other line is PROGRAM ARGS itself.
struct ParsedCommand {
  std::string program;  // as written (a Windows path or a bare name)
  std::vector<std::string> arguments;
};
/// nullopt for an empty command line or "cmd.exe /c" without a program.
std::optional<ParsedCommand> ParseCommandLine(const std::string& commandLine);

/// Programs run directly (never through a shell) as detached processes on
/// the machine's drives; addresses and documents go to xdg-open where the
/// desktop has one. The machine's root is passed on to every program run.
class HostProgramRunner : public ProgramRunner {
 public:
  explicit HostProgramRunner(Machine machine) : machine_(std::move(machine)) {}

  /// PROGRAM is taken as given or with ".exe" added, relative to the
  /// current directory unless it names a drive or starts with "\".
  bool WinExec(const std::string& commandLine, ShowState show) override;
  /// An http or https address or a document goes to xdg-open; a program
  /// (".exe") runs with PARAMETERS in DIRECTORY (the current one when empty).
  bool ShellOpen(const std::string& target, const std::string& parameters,
                 const std::string& directory, ShowState show) override;
  /// Recorded on the machine: one line "SHCNE_ASSOCCHANGED" appended to
  /// <root>/shell/notifications.log per notice.
  void ShellChangeNotify() override;
  bool SetCurrentDirectory(const std::string& windowsDir) override;
  std::string CurrentDirectory() override;

 private:
  /// The host file of a Windows path relative to BASE (a host folder).
  std::filesystem::path Resolve(const std::string& path, const std::filesystem::path& base) const;
  bool Run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
           const std::filesystem::path& directory);

  Machine machine_;
};

}  // namespace kestrova::platform
