#include "platform/emulated/host_spawn.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace kestrova::platform {
namespace {

bool ReadAll(int fd, void* data, size_t size) {
  auto* bytes = static_cast<char*>(data);
  size_t done = 0;
  while (done < size) {
    ssize_t n = read(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

void WriteAll(int fd, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
}

// Everything the children need, prepared before the fork: between fork and
// exec only async-signal-safe calls are made.
struct PreparedCommand {
  std::string directory;
  std::vector<std::string> argStore;
  std::vector<std::string> envStore;
  std::vector<char*> argv;
  std::vector<char*> envp;
};

// The program's words and our environment, with KESTROVA_ROOT replaced by
// the machine root when one is given.
void Prepare(const SpawnRequest& request, PreparedCommand& command) {
  command.directory = request.directory.string();
  command.argStore.push_back(request.program.string());
  command.argStore.insert(command.argStore.end(), request.arguments.begin(),
                          request.arguments.end());
  for (auto& a : command.argStore) command.argv.push_back(a.data());
  command.argv.push_back(nullptr);
  for (char** e = environ; e && *e; ++e) {
    if (!request.machineRoot.empty() && std::strncmp(*e, "KESTROVA_ROOT=", 14) == 0) continue;
    command.envStore.emplace_back(*e);
  }
  if (!request.machineRoot.empty()) {
    command.envStore.push_back("KESTROVA_ROOT=" + request.machineRoot);
  }
  for (auto& e : command.envStore) command.envp.push_back(e.data());
  command.envp.push_back(nullptr);
}

// Standard input, output and error on /dev/null: a started program never
// holds the caller's terminal or pipe open.
void DetachStandardStreams() {
  int null = open("/dev/null", O_RDWR);
  if (null < 0) return;
  for (int fd = 0; fd <= 2; ++fd) {
    if (fd != null) dup2(null, fd);
  }
  if (null > 2) close(null);
}

// No descriptor of ours but the three standard ones reaches the program:
// every other one is closed when the program starts. EXEC_PIPE is
// close-on-exec already and stays usable until then.
void CloseInheritedDescriptors() {
#ifdef CLOSE_RANGE_CLOEXEC
  if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) == 0) return;
#endif
  long limit = sysconf(_SC_OPEN_MAX);
  if (limit < 0 || limit > 65536) limit = 65536;
  for (int fd = 3; fd < limit; ++fd) {
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0 && !(flags & FD_CLOEXEC)) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
}

// The program's own process: default signals, standard streams on
// /dev/null, no inherited descriptor, its folder, then the program. Reports
// why exec failed through EXEC_PIPE and never returns.
[[noreturn]] void RunProgram(const PreparedCommand& command, int execPipe) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGXFSZ}) signal(s, SIG_DFL);
  DetachStandardStreams();
  CloseInheritedDescriptors();
  int e = 0;
  if (!command.directory.empty() && chdir(command.directory.c_str()) != 0) {
    e = errno;
  } else {
    execve(command.argv[0], command.argv.data(), command.envp.data());
    e = errno;
  }
  WriteAll(execPipe, &e, sizeof(e));
  _exit(127);
}

// The middle child starts the program and leaves at once, so that the
// program belongs to init and never waits as a zombie of ours.
[[noreturn]] void RunMiddleChild(const PreparedCommand& command, int pidPipe, int execPipe) {
  setsid();
  pid_t programPid = fork();
  if (programPid == 0) RunProgram(command, execPipe);
  WriteAll(pidPipe, &programPid, sizeof(programPid));
  _exit(programPid < 0 ? 1 : 0);
}

// After the middle child has ended: the program's id, or the reason it did
// not start.
std::optional<pid_t> CollectStart(int pidPipe, int execPipe, int* error) {
  pid_t pid = -1;
  bool gotPid = ReadAll(pidPipe, &pid, sizeof(pid)) && pid > 0;
  int execError = 0;
  // The pipe closes without a word when exec succeeded.
  bool failed = ReadAll(execPipe, &execError, sizeof(execError));
  if (!gotPid) {
    if (error) *error = EAGAIN;
    return std::nullopt;
  }
  if (failed) {
    if (error) *error = execError;
    return std::nullopt;
  }
  return pid;
}

}  // namespace

std::optional<pid_t> SpawnDetached(const SpawnRequest& request, int* error) {
  PreparedCommand command;
  Prepare(request, command);

  int pidPipe[2], execPipe[2];
  if (pipe2(pidPipe, O_CLOEXEC) != 0) {
    if (error) *error = errno;
    return std::nullopt;
  }
  if (pipe2(execPipe, O_CLOEXEC) != 0) {
    if (error) *error = errno;
    close(pidPipe[0]);
    close(pidPipe[1]);
    return std::nullopt;
  }
  pid_t middle = fork();
  if (middle < 0) {
    if (error) *error = errno;
    for (int fd : {pidPipe[0], pidPipe[1], execPipe[0], execPipe[1]}) close(fd);
    return std::nullopt;
  }
  if (middle == 0) RunMiddleChild(command, pidPipe[1], execPipe[1]);
  close(pidPipe[1]);
  close(execPipe[1]);
  int status = 0;
  while (waitpid(middle, &status, 0) < 0 && errno == EINTR) {
  }
  std::optional<pid_t> pid = CollectStart(pidPipe[0], execPipe[0], error);
  close(pidPipe[0]);
  close(execPipe[0]);
  return pid;
}

bool ProcessAlive(pid_t pid) {
  if (pid <= 0) return false;
  if (kill(pid, 0) != 0 && errno != EPERM) return false;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 >= line.size()) return false;
  char state = line[close + 2];
  return state != 'Z' && state != 'X';
}

unsigned long long ProcessStartTime(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  size_t close = line.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(line.substr(close + 2));
  // Fields after the name start at field 3 (state); the start time is 22.
  std::string field;
  for (int i = 3; i < 22; ++i) rest >> field;
  unsigned long long start = 0;
  rest >> start;
  return start;
}

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> out;
  size_t i = 0, n = commandLine.size();
  while (true) {
    while (i < n && (commandLine[i] == ' ' || commandLine[i] == '\t')) ++i;
    if (i >= n) break;
    std::string arg;
    bool quoted = false;
    while (i < n) {
      char c = commandLine[i];
      if (!quoted && (c == ' ' || c == '\t')) break;
      if (c == '\\') {
        size_t slashes = 0;
        while (i < n && commandLine[i] == '\\') {
          ++slashes;
          ++i;
        }
        if (i < n && commandLine[i] == '"') {
          arg.append(slashes / 2, '\\');
          if (slashes % 2 == 1) {
            arg += '"';
            ++i;
          }
        } else {
          arg.append(slashes, '\\');
        }
        continue;
      }
      if (c == '"') {
        // Two quotes in a row inside a quoted part give one quote.
        if (quoted && i + 1 < n && commandLine[i + 1] == '"') {
          arg += '"';
          i += 2;
          continue;
        }
        quoted = !quoted;
        ++i;
        continue;
      }
      arg += c;
      ++i;
    }
    out.push_back(std::move(arg));
  }
  return out;
}

}  // namespace kestrova::platform
