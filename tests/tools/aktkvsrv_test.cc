// AktKVSRV.exe, the updater service program, run as a program on a machine
// root of its own: it registers and unregisters itself, runs until the stop
// control, and shows a window of its class where a display exists.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/emulated/hive_registry.h"
#include "platform/facilities.h"
#include "platform/machine.h"
#include "platform/machine_services.h"
#include "platform/processes.h"
#include "platform/real_facilities.h"
#include "platform/registry.h"
#include "support/scratch_machine.h"
#include "support/xvfb_display.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
namespace pf = kestrova::platform;
using testing_support::ScratchMachine;

// Drives the service executable from outside as a child process. The fixture copies the built
// program to its installed path on a scratch machine, and the KESTROVA_ROOT variable points each
// run at that machine. Registration runs go through the shell to their end, while service runs are
// forked so that the test can watch, signal and reap them. Results are read from exit codes, the
// machine's registry and the window list.
constexpr const char* kProgram = "C:\\Program Files\\Norvik\\Kestrova\\AktKVSRV.exe";

class AktKvsrvTest : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = machine_.Host(kProgram);
    fs::create_directories(program_.parent_path());
    // The program has to run from its installed place, because the registration test expects
    // ImagePath to equal kProgram.
    fs::copy_file(fs::path(KESTROVA_BIN_DIR) / "AktKVSRV.exe", program_);
  }
  // Runs the program with ARGS in its folder; its exit status.
  int RunToEnd(const std::string& args) {
    std::string command = "cd '" + program_.parent_path().string() + "' && KESTROVA_ROOT='" +
                          machine_.Root().string() + "' ./AktKVSRV.exe " + args +
                          " > /dev/null 2>&1";
    int status = system(command.c_str());
    // A program killed by a signal has no exit status, so it gives -1 and cannot pass for a 0 or
    // 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Starts the program without arguments, as the service manager does.
  pid_t StartService(const std::string& display) {
    pid_t pid = fork();
    if (pid == 0) {
      // The environment is changed after the fork, so these settings reach the service and leave
      // the test process as it was.
      setenv("KESTROVA_ROOT", machine_.Root().c_str(), 1);
      if (display.empty()) {
        unsetenv("DISPLAY");
      } else {
        setenv("DISPLAY", display.c_str(), 1);
      }
      execl(program_.c_str(), "AktKVSRV.exe", static_cast<char*>(nullptr));
      // Reached only when execl fails. _exit skips the exit handlers and buffers copied from the
      // test process.
      _exit(127);
    }
    return pid;
  }
  // Waits at most 10 s for PID to end; its exit status or -1.
  static int WaitEnd(pid_t pid) {
    for (int i = 0; i < 1000; ++i) {
      int status = 0;
      // WNOHANG makes waitpid return 0 while the child still runs, so the loop polls 1000 times at
      // 10 ms.
      if (waitpid(pid, &status, WNOHANG) == pid)
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    // Reaps the killed child so that no zombie stays behind.
    waitpid(pid, nullptr, 0);
    return -1;
  }

  ScratchMachine machine_;
  fs::path program_;
};

TEST_F(AktKvsrvTest, RegistersItselfAsTheUpdaterServiceAndUnregisters) {
  ASSERT_EQ(RunToEnd("/install /silent"), 0);
  pf::HiveRegistry registry(machine_.Root() / "registry");
  const std::string key = pf::ServiceKey("kVUpd_SVC");
  EXPECT_EQ(pf::ReadString(registry, pf::RootKey::LocalMachine, key, "DisplayName"),
            "Aktualizator Kestrova PRO");
  // Quoted: the folder has blanks.
  EXPECT_EQ(pf::ReadString(registry, pf::RootKey::LocalMachine, key, "ImagePath"),
            "\"" + std::string(kProgram) + "\"");
  auto start = registry.ReadValue(pf::RootKey::LocalMachine, key, "Start");
  ASSERT_TRUE(start.has_value());
  EXPECT_EQ(start->dword, pf::kServiceAutoStart);
  EXPECT_EQ(RunToEnd("/install /silent"), 1);  // already there
  EXPECT_EQ(RunToEnd("/uninstall /silent"), 0);
  EXPECT_FALSE(registry.KeyExists(pf::RootKey::LocalMachine, key));
}

TEST_F(AktKvsrvTest, RunsUntilTheStopControl) {
  pid_t pid = StartService("");
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0);  // still running
  kill(pid, SIGTERM);
  // A default death by SIGTERM would give -1, so 0 proves that the program handled the signal and
  // ended by itself.
  EXPECT_EQ(WaitEnd(pid), 0);
}

#ifdef KESTROVA_HAVE_X11
TEST_F(AktKvsrvTest, ItsWindowHasTheServiceClassAndACloseRequestEndsIt) {
  testing_support::XvfbDisplay display;
  if (display.Display().empty()) GTEST_SKIP() << "no Xvfb to run a display";
  const char* old = getenv("DISPLAY");
  // A later setenv may invalidate the pointer from getenv, so the text is copied and old serves
  // just as a null test.
  std::string saved = old ? old : "";
  setenv("DISPLAY", display.Display().c_str(), 1);
  std::unique_ptr<pf::WindowSystem> windows = pf::MakeHostWindowSystem();
  pid_t pid = StartService(display.Display());
  std::optional<pf::WindowHandle> window;
  for (int i = 0; i < 500 && !window; ++i) {
    window = windows->FindWindowByClass("TkVUpd_SVC");
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(window.has_value());
  windows->SendCloseRequest(*window, 1000);
  EXPECT_EQ(WaitEnd(pid), 0);
  // Releases the window system while DISPLAY still names the test's own display.
  windows.reset();
  if (old) {
    setenv("DISPLAY", saved.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}
#endif

}  // namespace
}  // namespace kestrova
