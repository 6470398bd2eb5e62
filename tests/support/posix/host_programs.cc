// The scratch machine's programs on Linux: copies of /bin/sleep, children
// forked and executed, and the processes below a folder found in /proc.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>

#include "support/scratch_machine.h"

namespace kestrova::testing_support {
namespace fs = std::filesystem;

fs::path ScratchMachine::InstallSleep(const std::string& windowsPath) const {
  fs::path host = Host(windowsPath);
  fs::create_directories(host.parent_path());
  fs::copy_file("/bin/sleep", host, fs::copy_options::overwrite_existing);
  fs::permissions(host, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  return host;
}

void ScratchMachine::EndProgramsBelow(const fs::path& folder) {
  std::error_code ec;
  for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    // The link cannot be read for kernel threads, other users' processes or ones that have just
    // ended; these are passed over.
    std::error_code linkError;
    fs::path exe = fs::read_symlink(it->path() / "exe", linkError);
    if (linkError) continue;
    // The added slash keeps siblings out: for /tmp/a, /tmp/a/x matches but /tmp/ab/x does not.
    if (exe.string().rfind(folder.string() + "/", 0) == 0) kill(std::stoi(name), SIGKILL);
  }
}

ChildProcess::ChildProcess(const fs::path& program, std::vector<std::string> args) {
  std::vector<std::string> store{program.string()};
  store.insert(store.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers lead into the strings of store, so they are taken only once it is complete; a
  // later insertion could move them.
  for (auto& a : store) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit skips the exit handlers and stream buffers copied from
    // the test process.
    _exit(127);
  }
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    Reap();
  }
}

int ChildProcess::Reap() {
  int status = 0;
  if (pid_ > 0) waitpid(pid_, &status, 0);
  // With the id cleared, a second Reap returns 0 without waiting, and the destructor cannot signal
  // an id the system has since reused.
  pid_ = -1;
  return status;
}

bool ChildProcess::WaitUntilExecuted(const fs::path& program) const {
  // Up to 500 looks 10 ms apart, about 5 seconds. The link holds a resolved path, so PROGRAM must
  // be one too.
  for (int i = 0; i < 500; ++i) {
    std::error_code ec;
    if (fs::read_symlink("/proc/" + std::to_string(pid_) + "/exe", ec) == program) return true;
    usleep(10000);
  }
  return false;
}

}  // namespace kestrova::testing_support
