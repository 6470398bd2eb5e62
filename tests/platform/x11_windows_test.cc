// The window system on a real X display: a private Xvfb server and windows
// owned by child processes of the test. Skipped where the build has no X11
// or Xvfb is not installed.
#include <gtest/gtest.h>

#ifdef KESTROVA_HAVE_X11

// Ours first: Xlib's macros (None, Status) would clash with later names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/processes.h"
#include "platform/real_facilities.h"

namespace kestrova::platform {
namespace {

class X11WindowsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return;
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = fork();
    if (server_ == 0) {
      close(fds[0]);
      // The server picks a free display and writes its number to us; it
      // listens on its local socket only.
      std::string fd = std::to_string(fds[1]);
      execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0",
            "320x240x24", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    // The number and its line end come in two writes; the server ends
    // itself when it cannot write the second one.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (!number.empty()) display_ = ":" + number;
  }
  static void TearDownTestSuite() {
    if (server_ > 0) {
      kill(server_, SIGTERM);
      waitpid(server_, nullptr, 0);
      server_ = -1;
    }
  }
  void SetUp() override {
    if (display_.empty()) GTEST_SKIP() << "no Xvfb to run a display";
    const char* old = getenv("DISPLAY");
    oldDisplay_ = old ? old : "";
    hadDisplay_ = old != nullptr;
    setenv("DISPLAY", display_.c_str(), 1);
    windows_ = MakeHostWindowSystem();
    // The windows' owners run this test's program: the machine is the
    // folder that holds it, unless a test names another one.
    ownMachine_.emplace(std::filesystem::read_symlink("/proc/self/exe").parent_path());
  }
  void TearDown() override {
    ownMachine_.reset();
    windows_.reset();
    for (pid_t owner : owners_) {
      kill(owner, SIGKILL);
      waitpid(owner, nullptr, 0);
    }
    if (hadDisplay_) {
      setenv("DISPLAY", oldDisplay_.c_str(), 1);
    } else {
      unsetenv("DISPLAY");
    }
  }

  // A child process that shows a window of the class and, when OBEYS, closes
  // it and ends on the close request; otherwise it ignores the request.
  pid_t ShowWindow(const char* className, bool obeys) {
    pid_t pid = fork();
    if (pid == 0) {
      Display* display = XOpenDisplay(display_.c_str());
      if (!display) _exit(2);
      Window window =
          XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
      XClassHint hint;
      hint.res_name = const_cast<char*>("kestro");
      hint.res_class = const_cast<char*>(className);
      XSetClassHint(display, window, &hint);
      Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
      XSetWMProtocols(display, window, &deleteWindow, 1);
      long self = getpid();
      XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                      PropModeReplace, reinterpret_cast<unsigned char*>(&self), 1);
      XMapWindow(display, window);
      XFlush(display);
      while (true) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == ClientMessage &&
            static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow && obeys) {
          XDestroyWindow(display, window);
          XCloseDisplay(display);
          _exit(0);
        }
      }
    }
    owners_.push_back(pid);
    return pid;
  }
  std::optional<WindowHandle> WaitForWindow(const std::string& className) {
    for (int i = 0; i < 500; ++i) {
      if (auto w = windows_->FindWindowByClass(className)) return w;
      usleep(10000);
    }
    return std::nullopt;
  }

  static pid_t server_;
  static std::string display_;
  std::unique_ptr<WindowSystem> windows_;
  std::optional<ScopedMachineRoot> ownMachine_;
  std::vector<pid_t> owners_;
  std::string oldDisplay_;
  bool hadDisplay_ = false;
};

pid_t X11WindowsTest::server_ = -1;
std::string X11WindowsTest::display_;

TEST_F(X11WindowsTest, AWindowFoundByClassClosesOnRequest) {
  pid_t owner = ShowWindow("TKESTROGL", true);
  auto window = WaitForWindow("tkestrogl");  // classes compare without regard to case
  ASSERT_TRUE(window.has_value());
  EXPECT_FALSE(windows_->FindWindowByClass("TAktualizator").has_value());
  EXPECT_TRUE(windows_->IsWindow(*window));
  EXPECT_EQ(windows_->WindowProcessId(*window), static_cast<uint32_t>(owner));

  windows_->SendCloseRequest(*window, 5000);
  EXPECT_FALSE(windows_->IsWindow(*window));
  int status = 0;
  ASSERT_EQ(waitpid(owner, &status, 0), owner);
  owners_.clear();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(X11WindowsTest, AWindowThatIgnoresTheRequestOutlastsTheWait) {
  ShowWindow("TAktualizatorKV", false);
  auto window = WaitForWindow("TAktualizatorKV");
  ASSERT_TRUE(window.has_value());
  windows_->SendCloseRequest(*window, 200);
  EXPECT_TRUE(windows_->IsWindow(*window));
}

// Two machines share one display: the window of a program that runs from
// outside this machine's root (another machine's updater) is not found by
// its class, so the setup never closes it.
TEST_F(X11WindowsTest, AWindowOfAnotherMachinesProgramIsNotFound) {
  ShowWindow("TAktualizator", false);
  ASSERT_TRUE(WaitForWindow("TAktualizator").has_value());
  {
    ScopedMachineRoot otherMachine(std::filesystem::temp_directory_path() / "kv-other-machine");
    EXPECT_FALSE(windows_->FindWindowByClass("TAktualizator").has_value());
  }
  EXPECT_TRUE(windows_->FindWindowByClass("TAktualizator").has_value());
}

}  // namespace
}  // namespace kestrova::platform

#endif  // KESTROVA_HAVE_X11
