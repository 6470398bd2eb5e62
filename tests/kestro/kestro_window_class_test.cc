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
#include "platform/machine.h"
#include "platform/processes.h"
#include "platform/real_facilities.h"
#include "support/xvfb_display.h"

namespace kestrova::kestro {
namespace {

using namespace kestrova::kestro::testing;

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
  testing_support::XvfbDisplay server;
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
  if (old)
    setenv("DISPLAY", oldDisplay.c_str(), 1);
  else
    unsetenv("DISPLAY");
  ASSERT_TRUE(windows);

  // Windows are found only when their program belongs to the machine: here
  // the viewer runs from the build's folder.
  platform::ScopedMachineRoot programsMachine(KESTROVA_BIN_DIR);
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
