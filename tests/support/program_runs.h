// Test support: the product's programs of build/bin and of an installation
// run as child processes on a machine root, each wait bounded: the setup
// with its unattended arguments, any program with extra environment, and a
// look at /proc for the processes that run a given file.
#pragma once

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

namespace kestrova::testing_support {

/// A child running PROGRAM (a host path) with ARGS and the environment of
/// the test plus ENV (an empty value removes the variable); killed and
/// reaped when the object ends while it still runs.
class ProgramRun {
 public:
  ProgramRun(const std::filesystem::path& program, const std::vector<std::string>& args,
             const std::map<std::string, std::string>& env) {
    pid_ = fork();
    if (pid_ == 0) {
      for (const auto& [name, value] : env) {
        if (value.empty())
          unsetenv(name.c_str());
        else
          setenv(name.c_str(), value.c_str(), 1);
      }
      const std::string name = program.filename().string();
      std::vector<char*> argv{const_cast<char*>(name.c_str())};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
  }
  ~ProgramRun() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

  /// The exit code within TIMEOUT (128 + signal when killed by one);
  /// nothing while the program still runs.
  std::optional<int> Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      int status = 0;
      if (!ended_ && waitpid(pid_, &status, WNOHANG) == pid_) {
        ended_ = true;
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      if (ended_) return code_;
      if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  int code_ = -1;
};

/// Runs the setup of build/bin with ARGUMENT on the machine ROOT against the
/// data server HOST, unattended and without any window system (no display,
/// no Qt platform), with ENV added; its exit code, or -1 when it has not
/// ended within TIMEOUT (it is then killed).
inline int RunInstalator(const std::filesystem::path& root, const std::string& host,
                         const std::string& argument, std::map<std::string, std::string> env = {},
                         std::chrono::milliseconds timeout = std::chrono::minutes(3)) {
  env.insert({{"KESTROVA_ROOT", root.string()},
              {"KESTROVA_ASSUME", "yes"},
              {"KESTROVA_DATA_SERVER", host},
              {"QT_QPA_PLATFORM", ""},
              {"DISPLAY", ""},
              {"WAYLAND_DISPLAY", ""},
              {"KESTROVA_TEST_FINISH_DELAY_MS", "200"},
              // The thank-you page is not opened on a test machine.
              {"BROWSER", "true"}});
  ProgramRun setup(std::filesystem::path(KESTROVA_BIN_DIR) / "Instalator", {argument}, env);
  return setup.Wait(timeout).value_or(-1);
}

/// The ids of the processes whose executable is the file PROGRAM, also when
/// that file has since been deleted or replaced.
inline std::vector<pid_t> ProcessesRunning(const std::filesystem::path& program) {
  std::vector<pid_t> pids;
  std::error_code ec;
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(program, ec);
  for (std::filesystem::directory_iterator it("/proc", ec), end; !ec && it != end;
       it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::error_code linkError;
    std::string exe = std::filesystem::read_symlink(it->path() / "exe", linkError).string();
    if (linkError) continue;
    constexpr std::string_view kDeleted = " (deleted)";
    if (exe.ends_with(kDeleted)) exe.resize(exe.size() - kDeleted.size());
    if (exe == wanted.string()) pids.push_back(std::stoi(name));
  }
  return pids;
}

/// True when DONE holds within TIMEOUT (polled every 20 ms).
inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace kestrova::testing_support
