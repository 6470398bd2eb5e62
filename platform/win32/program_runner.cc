// Starting programs and documents on Windows. Programs start with
// CreateProcessW and inherit no handle of the setup (bInheritHandles FALSE,
// and a console of their own), so that a program left running never holds
// the pipe or the files of the program that started the setup. Documents and
// addresses go to the shell (ShellExecuteW "open").
#include <windows.h>
// After windows.h:
#include <shellapi.h>
#include <shlobj.h>

#include <memory>
#include <tuple>

#include "platform/case_fold.h"
#include "platform/machine.h"
#include "platform/program_runner.h"
#include "platform/real_facilities.h"
#include "platform/win32/utf16_text.h"

namespace kestrova::platform {
namespace {

int ShowCommand(ShowState show) {
  switch (show) {
    case ShowState::Hidden:
      return SW_HIDE;
    case ShowState::Minimized:
      return SW_SHOWMINNOACTIVE;
    case ShowState::Maximized:
      return SW_SHOWMAXIMIZED;
    case ShowState::Normal:
      break;
  }
  return SW_SHOWNORMAL;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The first word of a command line as Windows reads it (a quoted program
// ends at its closing quote, another at the first blank), and the rest.
std::pair<std::string, std::string> SplitFirstWord(const std::string& line) {
  size_t start = 0;
  while (start < line.size() && IsBlank(line[start])) ++start;
  if (start < line.size() && line[start] == '"') {
    const size_t close = line.find('"', start + 1);
    if (close == std::string::npos) return {line.substr(start + 1), {}};
    return {line.substr(start + 1, close - start - 1), line.substr(close + 1)};
  }
  size_t end = start;
  while (end < line.size() && !IsBlank(line[end])) ++end;
  return {line.substr(start, end - start), line.substr(end)};
}

bool HasDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool IsRooted(const std::string& path) {
  return HasDrive(path) || (!path.empty() && (path[0] == '\\' || path[0] == '/'));
}

bool EndsWithIgnoreCase(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

// The host form of a Windows path of the program: the path itself on
// Windows, below the machine's root where one is set (the tests).
std::wstring HostForm(const std::string& windowsPath) { return HostPath(windowsPath).wstring(); }

bool Start(std::wstring commandLine, const wchar_t* directory, ShowState show) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = static_cast<WORD>(ShowCommand(show));
  PROCESS_INFORMATION process{};
  // A console program gets a console of its own, or none when hidden,
  // never the setup's standard handles: with the setup's console it would
  // also be handed the setup's standard handles, a pipe among them.
  const DWORD flags = CREATE_UNICODE_ENVIRONMENT | CREATE_NEW_PROCESS_GROUP |
                      (show == ShowState::Hidden ? DETACHED_PROCESS : CREATE_NEW_CONSOLE);
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, flags, nullptr,
                      directory, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

// The host path of the plain file PROGRAM (or PROGRAM.exe) in the current
// folder; empty when there is none.
std::wstring InCurrentFolder(const std::string& program) {
  wchar_t folder[32768];
  const DWORD length = GetCurrentDirectoryW(sizeof folder / sizeof folder[0], folder);
  if (length == 0 || length >= sizeof folder / sizeof folder[0]) return {};
  std::wstring base(folder, length);
  if (base.back() != L'\\') base += L'\\';
  for (const std::wstring& candidate : {base + Wide(program), base + Wide(program + ".exe")}) {
    const DWORD attributes = GetFileAttributesW(candidate.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0) {
      return candidate;
    }
  }
  return {};
}

class Win32ProgramRunner : public ProgramRunner {
 public:
  // "cmd.exe /c PROGRAM ARGS" stands for PROGRAM ARGS, run without a shell
  // in between, so that nothing in the line is read as a shell's command.
  bool WinExec(const std::string& commandLine, ShowState show) override {
    auto [program, rest] = SplitFirstWord(commandLine);
    const size_t slash = program.find_last_of("\\/");
    const std::string base = slash == std::string::npos ? program : program.substr(slash + 1);
    if (EqualsIgnoreCase(base, "cmd.exe") || EqualsIgnoreCase(base, "cmd")) {
      auto [option, command] = SplitFirstWord(rest);
      if (EqualsIgnoreCase(option, "/c") || EqualsIgnoreCase(option, "/k")) {
        std::tie(program, rest) = SplitFirstWord(command);
      }
    }
    if (program.empty()) return false;
    // A program named by its path is taken on the machine's drive. A bare
    // name is taken from the current folder only (the installation folder,
    // where the setup stands when it registers the updater service), with
    // ".exe" added where the name has none: never from the setup's own
    // folder, where a downloaded setup may have a stranger's program beside
    // it that would become a service, nor from PATH.
    std::wstring named;
    if (IsRooted(program)) {
      named = HostForm(program);
    } else {
      named = InCurrentFolder(program);
      if (named.empty()) return false;
    }
    return Start(L"\"" + named + L"\"" + Wide(rest), nullptr, show);
  }

  bool ShellOpen(const std::string& target, const std::string& parameters,
                 const std::string& directory, ShowState show) override {
    const bool address = target.rfind("http://", 0) == 0 || target.rfind("https://", 0) == 0 ||
                         target.rfind("HTTP://", 0) == 0 || target.rfind("HTTPS://", 0) == 0;
    const std::wstring dir = directory.empty() ? std::wstring() : HostForm(directory);
    const std::wstring file = address || !IsRooted(target) ? Wide(target) : HostForm(target);
    if (!address && EndsWithIgnoreCase(target, ".exe")) {
      // A program starts as WinExec starts it, in DIRECTORY.
      std::wstring line = L"\"" + file + L"\"";
      if (!parameters.empty()) line += L" " + Wide(parameters);
      return Start(line, dir.empty() ? nullptr : dir.c_str(), show);
    }
    const std::wstring wideParameters = Wide(parameters);
    const HINSTANCE result = ShellExecuteW(nullptr, L"open", file.c_str(),
                                           parameters.empty() ? nullptr : wideParameters.c_str(),
                                           dir.empty() ? nullptr : dir.c_str(), ShowCommand(show));
    return reinterpret_cast<INT_PTR>(result) > 32;
  }

  void ShellChangeNotify() override {
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr);
  }
};

}  // namespace

bool ProgramRunner::SetCurrentDirectory(const std::string& windowsDir) {
  return ::SetCurrentDirectoryW(HostForm(windowsDir).c_str()) != FALSE;
}

std::string ProgramRunner::CurrentDirectory() {
  wchar_t path[32768];
  const DWORD length = GetCurrentDirectoryW(sizeof path / sizeof path[0], path);
  if (length == 0 || length >= sizeof path / sizeof path[0]) return {};
  std::string windowsPath = Machine::Current().WindowsPath(std::filesystem::path(path));
  while (windowsPath.size() > 3 && windowsPath.back() == '\\') windowsPath.pop_back();
  return windowsPath;
}

std::unique_ptr<ProgramRunner> MakeHostProgramRunner(const Machine&) {
  return std::make_unique<Win32ProgramRunner>();
}

}  // namespace kestrova::platform
