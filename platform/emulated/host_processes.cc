#include "platform/host_processes.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string_view>

#include "platform/machine.h"
#include "platform/real_facilities.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;

std::string BaseName(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ReadFirstLine(const std::string& file) {
  std::ifstream in(file);
  std::string line;
  std::getline(in, line);
  return line;
}

// The host path of the executable of PID (also when the file has since
// been deleted or replaced); empty, with errno set, when it cannot be read.
std::string ExecutablePath(uint32_t pid) {
  char target[4096];
  ssize_t size =
      readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), target, sizeof(target) - 1);
  if (size <= 0) return {};
  std::string path(target, static_cast<size_t>(size));
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.size() > kDeleted.size() && path.ends_with(kDeleted)) {
    path.resize(path.size() - kDeleted.size());
  }
  return path;
}

// The programs of this machine are the files below its root: a process
// run from elsewhere (another machine's installation, a program of the
// build) is not on this machine, and the setup neither finds, ends nor
// closes it. The root as a host path prefix ending with "/".
std::string MachineProgramsPrefix() {
  std::error_code error;
  std::string below = fs::weakly_canonical(Machine::Current().Root(), error).string();
  if (error) below = Machine::Current().Root().string();
  if (!below.ends_with('/')) below += '/';
  return below;
}

}  // namespace

bool RunsProgramOfMachine(uint32_t pid) {
  if (pid == 0) return false;
  const std::string path = ExecutablePath(pid);
  return !path.empty() && path.starts_with(MachineProgramsPrefix());
}

uint32_t CurrentProcessId() { return static_cast<uint32_t>(::getpid()); }

std::string HostImageName(uint32_t pid) {
  std::string dir = "/proc/" + std::to_string(pid);
  // The executable's link names the file whole.
  std::string path = ExecutablePath(pid);
  if (!path.empty()) return BaseName(path);
  // No executable at all: a kernel thread, or a process that is ending and
  // has let its program go. Neither is a program the setup could look for.
  if (errno == ENOENT) return {};
  // Another user's process: the program name it was started with, when it
  // agrees with the kernel's short name (which keeps 15 characters only).
  std::string comm = ReadFirstLine(dir + "/comm");
  std::ifstream cmdline(dir + "/cmdline", std::ios::binary);
  std::string argv0;
  std::getline(cmdline, argv0, '\0');
  std::string fromArgs = BaseName(argv0);
  if (!fromArgs.empty() && !comm.empty() && fromArgs.rfind(comm, 0) == 0) return fromArgs;
  return comm;
}

std::optional<std::vector<ProcessEntry>> HostProcesses::Snapshot() {
  std::unique_ptr<DIR, int (*)(DIR*)> proc(opendir("/proc"), closedir);
  if (!proc) return std::nullopt;
  const std::string below = MachineProgramsPrefix();
  std::vector<ProcessEntry> entries;
  while (struct dirent* item = readdir(proc.get())) {
    const char* name = item->d_name;
    if (*name < '1' || *name > '9' || std::strspn(name, "0123456789") != std::strlen(name)) {
      continue;
    }
    uint32_t pid = static_cast<uint32_t>(std::strtoul(name, nullptr, 10));
    // Ended meanwhile, or a process whose program cannot be told.
    const std::string path = ExecutablePath(pid);
    if (path.empty() || !path.starts_with(below)) continue;
    entries.push_back({pid, BaseName(path)});
  }
  std::sort(entries.begin(), entries.end(),
            [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
  return entries;
}

bool HostProcesses::CanOpen(uint32_t pid) {
  if (pid == 0 || pid > static_cast<uint32_t>(INT32_MAX)) return false;
  return kill(static_cast<pid_t>(pid), 0) == 0;
}

void HostProcesses::Terminate(uint32_t pid, uint32_t) {
  // The exit code of a killed process cannot be chosen on this host; those
  // who wait for it see the signal instead.
  if (pid == 0 || pid > static_cast<uint32_t>(INT32_MAX) ||
      kill(static_cast<pid_t>(pid), SIGKILL) != 0) {
    int code = pid == 0 ? EINVAL : errno;
    throw OsError("Nie można zakończyć procesu " + std::to_string(pid) + ": " + std::strerror(code),
                  code);
  }
}

std::unique_ptr<Processes> MakeHostProcesses() { return std::make_unique<HostProcesses>(); }

}  // namespace kestrova::platform
