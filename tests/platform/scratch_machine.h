// Test support: a machine root of its own in a temporary folder, real child
// processes run from copies of /bin/sleep under chosen image names, and the
// whole content of a host file read or written in one call.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine.h"

namespace kestrova::testing_support {

namespace fs = std::filesystem;

/// The bytes of the host file PATH; empty when it cannot be read.
inline std::string ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

/// Replaces the content of the host file PATH with TEXT.
inline void WriteHostFile(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

/// Makes a fresh temporary folder the current machine (with drive C:) for
/// the life of the object; ends every process still running from a program
/// below it, then removes it.
class ScratchMachine {
 public:
  ScratchMachine() {
    std::string pattern = (fs::temp_directory_path() / "kv-machine-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    fs::create_directories(root_ / "drive_c");
    oldRoot_ = platform::Machine::UseRoot(root_);
  }
  ~ScratchMachine() {
    EndProgramsBelow(root_);
    platform::Machine::UseRoot(oldRoot_);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  ScratchMachine(const ScratchMachine&) = delete;
  ScratchMachine& operator=(const ScratchMachine&) = delete;

  const fs::path& Root() const { return root_; }
  /// The host path of a Windows path of this machine.
  fs::path Host(const std::string& windowsPath) const {
    return platform::Machine(root_).HostPath(windowsPath);
  }
  /// Copies /bin/sleep to the Windows path (creating its folders).
  fs::path InstallSleep(const std::string& windowsPath) const {
    fs::path host = Host(windowsPath);
    fs::create_directories(host.parent_path());
    fs::copy_file("/bin/sleep", host, fs::copy_options::overwrite_existing);
    fs::permissions(host, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    return host;
  }

  /// Kills (SIGKILL) every process whose executable lies below FOLDER.
  static void EndProgramsBelow(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it("/proc", ec), end; !ec && it != end; it.increment(ec)) {
      std::string name = it->path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::error_code linkError;
      fs::path exe = fs::read_symlink(it->path() / "exe", linkError);
      if (linkError) continue;
      if (exe.string().rfind(folder.string() + "/", 0) == 0) kill(std::stoi(name), SIGKILL);
    }
  }

 private:
  fs::path root_;
  fs::path oldRoot_;
};

/// A child of the test process running PROGRAM with ARGS; killed and reaped
/// when the object ends.
class ChildProcess {
 public:
  ChildProcess(const fs::path& program, std::vector<std::string> args) {
    std::vector<std::string> store{program.string()};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : store) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
      execv(argv[0], argv.data());
      _exit(127);
    }
  }
  ~ChildProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      Reap();
    }
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return pid_; }
  /// Waits for the child to end; its wait status.
  int Reap() {
    int status = 0;
    if (pid_ > 0) waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
  }
  /// Waits until the child runs the program (its executable is no longer the
  /// test's own), so that a snapshot shows its image name.
  bool WaitUntilExecuted(const fs::path& program) const {
    for (int i = 0; i < 500; ++i) {
      std::error_code ec;
      if (fs::read_symlink("/proc/" + std::to_string(pid_) + "/exe", ec) == program) return true;
      usleep(10000);
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
};

}  // namespace kestrova::testing_support
