// Kestro.exe on a real X display (a private Xvfb): the setup finds its main
// window by the class "TKESTROGL" and closes it with a close request, as it
// does before it replaces the program. Skipped without X11 or Xvfb.
#include <gtest/gtest.h>

#ifdef KESTROVA_HAVE_X11

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "kestro/kestro_machine.h"
#include "platform/processes.h"
#include "platform/real_facilities.h"

namespace kestrova::kestro {
namespace {

using namespace kestrova::kestro::testing;

// A private X server on a free display, ended with the object.
class Xvfb {
 public:
  Xvfb() {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
            "1280x800x24", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  const std::string& Display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// The exit status of PID within TIMEOUT; -1 when it still runs (then killed).
int WaitForExit(pid_t pid, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

TEST(KestroWindowClassTest, TheSetupFindsTheViewerByItsClassAndClosesIt) {
  Xvfb server;
  if (server.Display().empty()) GTEST_SKIP() << "no Xvfb to run a display";
  kestrova::testing::TempDir dir("kestro-x11");
  KestroMachine machine(dir.Path(), StandardGroups());

  const std::string program = std::string(KESTROVA_BIN_DIR) + "/Kestro.exe";
  const pid_t viewer = fork();
  if (viewer == 0) {
    setenv("DISPLAY", server.Display().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    execl(program.c_str(), "Kestro.exe", static_cast<char*>(nullptr));
    _exit(127);
  }

  const char* old = getenv("DISPLAY");
  const std::string oldDisplay = old ? old : "";
  setenv("DISPLAY", server.Display().c_str(), 1);
  std::unique_ptr<platform::WindowSystem> windows = platform::MakeHostWindowSystem();
  if (old) setenv("DISPLAY", oldDisplay.c_str(), 1); else unsetenv("DISPLAY");
  ASSERT_TRUE(windows);

  std::optional<platform::WindowHandle> window;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!window && std::chrono::steady_clock::now() < deadline) {
    window = windows->FindWindowByClass("TKESTROGL");
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(window) << "no window of class TKESTROGL";
  EXPECT_EQ(windows->WindowProcessId(*window), static_cast<uint32_t>(viewer));
  EXPECT_FALSE(windows->FindWindowByClass("TAktualizator"));

  windows->SendCloseRequest(*window, 5000);
  EXPECT_EQ(WaitForExit(viewer, std::chrono::seconds(10)), 0);
}

}  // namespace
}  // namespace kestrova::kestro

#endif  // KESTROVA_HAVE_X11
