#include "platform/emulated/host_program_runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/case_fold.h"
#include "platform/emulated/host_spawn.h"
#include "platform/real_facilities.h"

namespace kestrova::platform {
namespace fs = std::filesystem;
namespace {

bool IsRegularFile(const fs::path& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool HasDrive(const std::string& path) {
  return path.size() >= 2 && path[1] == ':' &&
         ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
}

bool StartsWithIgnoreCase(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool EndsWithIgnoreCase(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() &&
         EqualsIgnoreCase(text.substr(text.size() - suffix.size()), suffix);
}

// The desktop's opener, looked up on PATH as the shell would find it.
std::optional<fs::path> FindXdgOpen() {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path candidate = fs::path(dirs.substr(start, end - start)) / "xdg-open";
    if (end > start && IsRegularFile(candidate) && access(candidate.c_str(), X_OK) == 0) {
      return candidate;
    }
    start = end + 1;
  }
  return std::nullopt;
}

fs::path CurrentHostDirectory() {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  return ec ? fs::path("/") : cwd;
}

}  // namespace

std::optional<ParsedCommand> ParseCommandLine(const std::string& commandLine) {
  std::vector<std::string> words = SplitCommandLine(commandLine);
  if (words.empty()) return std::nullopt;
  size_t first = 0;
  std::string head = words[0];
  size_t slash = head.find_last_of("\\/");
  std::string base = slash == std::string::npos ? head : head.substr(slash + 1);
  if ((EqualsIgnoreCase(base, "cmd.exe") || EqualsIgnoreCase(base, "cmd")) && words.size() >= 2 &&
      (EqualsIgnoreCase(words[1], "/c") || EqualsIgnoreCase(words[1], "/k"))) {
    first = 2;
    if (words.size() < 3) return std::nullopt;
  }
  ParsedCommand parsed;
  parsed.program = words[first];
  parsed.arguments.assign(words.begin() + static_cast<long>(first) + 1, words.end());
  return parsed;
}

fs::path HostProgramRunner::Resolve(const std::string& path, const fs::path& base) const {
  if (HasDrive(path) || (!path.empty() && (path[0] == '\\' || path[0] == '/'))) {
    return machine_.HostPath(path);
  }
  // A relative path: below a drive of the machine the letter case of the
  // names does not matter, as on Windows.
  std::string windowsBase = machine_.WindowsPath(base);
  if (HasDrive(windowsBase)) return machine_.HostPath(windowsBase + "\\" + path);
  std::string hostRelative = path;
  for (char& c : hostRelative) {
    if (c == '\\') c = '/';
  }
  return base / hostRelative;
}

bool HostProgramRunner::Run(const fs::path& program, const std::vector<std::string>& arguments,
                            const fs::path& directory) {
  SpawnRequest request;
  request.program = program;
  request.arguments = arguments;
  request.directory = directory;
  request.machineRoot = machine_.Root().string();
  return SpawnDetached(request).has_value();
}

bool HostProgramRunner::WinExec(const std::string& commandLine, ShowState) {
  std::optional<ParsedCommand> parsed = ParseCommandLine(commandLine);
  if (!parsed) return false;
  fs::path cwd = CurrentHostDirectory();
  fs::path program = Resolve(parsed->program, cwd);
  if (!IsRegularFile(program)) {
    program = Resolve(parsed->program + ".exe", cwd);
    if (!IsRegularFile(program)) return false;
  }
  return Run(program, parsed->arguments, cwd);
}

bool HostProgramRunner::ShellOpen(const std::string& target, const std::string& parameters,
                                  const std::string& directory, ShowState) {
  if (StartsWithIgnoreCase(target, "http://") || StartsWithIgnoreCase(target, "https://")) {
    std::optional<fs::path> opener = FindXdgOpen();
    return opener && Run(*opener, {target}, {});
  }
  fs::path cwd = CurrentHostDirectory();
  fs::path workDir = directory.empty() ? cwd : Resolve(directory, cwd);
  fs::path file = Resolve(target, directory.empty() ? cwd : workDir);
  std::error_code ec;
  if (!fs::exists(file, ec)) return false;
  if (EndsWithIgnoreCase(target, ".exe")) {
    return IsRegularFile(file) && Run(file, SplitCommandLine(parameters), workDir);
  }
  std::optional<fs::path> opener = FindXdgOpen();
  return opener && Run(*opener, {file.string()}, workDir);
}

void HostProgramRunner::ShellChangeNotify() {
  std::error_code error;
  fs::path folder = machine_.Root() / "shell";
  fs::create_directories(folder, error);
  std::ofstream out(folder / "notifications.log", std::ios::binary | std::ios::app);
  out << "SHCNE_ASSOCCHANGED\n";
}

bool HostProgramRunner::SetCurrentDirectory(const std::string& windowsDir) {
  fs::path host = Resolve(windowsDir, CurrentHostDirectory());
  return chdir(host.c_str()) == 0;
}

std::string HostProgramRunner::CurrentDirectory() {
  return machine_.WindowsPath(CurrentHostDirectory());
}

std::unique_ptr<ProgramRunner> MakeHostProgramRunner(const Machine& machine) {
  return std::make_unique<HostProgramRunner>(machine);
}

}  // namespace kestrova::platform
