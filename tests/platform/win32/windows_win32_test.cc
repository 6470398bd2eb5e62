// Windows of the product's programs on Windows: a program's hidden window of
// its class is found by FindWindowW, names its process, and the close
// request reaches the program as its stop request, after which the window
// is gone. Windows need a display (Xvfb under Wine): without one the child
// cannot make its window and the test is skipped.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "platform/processes.h"
#include "platform/real_facilities.h"
#include "win32_test_child.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;

TEST(Win32Windows, AProgramsWindowIsFoundAndItsCloseRequestStopsIt) {
  const fs::path marker = fs::temp_directory_path() / L"kestrova_window_closed.txt";
  fs::remove(marker);
  std::wstring line =
      L"\"" + Wide(TestChild()) + L"\" window TKestrovaTest_Window \"" + marker.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION child{};
  ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, DETACHED_PROCESS,
                             nullptr, nullptr, &startup, &child));
  std::unique_ptr<WindowSystem> windows = MakeHostWindowSystem();
  std::optional<WindowHandle> window;
  for (int i = 0; i < 500 && !window; ++i) {
    if (WaitForSingleObject(child.hProcess, 0) == WAIT_OBJECT_0) break;
    window = windows->FindWindowByClass("tkestrovatest_window");  // any letter case
    if (!window) Sleep(20);
  }
  DWORD code = 0;
  if (!window && GetExitCodeProcess(child.hProcess, &code) && code == 3) {
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    GTEST_SKIP() << "no display: no window can be made";
  }
  ASSERT_TRUE(window);
  EXPECT_TRUE(windows->IsWindow(*window));
  EXPECT_EQ(windows->WindowProcessId(*window), child.dwProcessId);

  windows->SendCloseRequest(*window, 5000);
  EXPECT_EQ(WaitForSingleObject(child.hProcess, 5000), WAIT_OBJECT_0);
  GetExitCodeProcess(child.hProcess, &code);
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(fs::exists(marker));  // the program ended its work itself
  EXPECT_FALSE(windows->IsWindow(*window));
  EXPECT_EQ(windows->FindWindowByClass("TKestrovaTest_Window"), std::nullopt);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  fs::remove(marker);
}

TEST(Win32Windows, NoWindowOfAClassNobodyShows) {
  std::unique_ptr<WindowSystem> windows = MakeHostWindowSystem();
  EXPECT_EQ(windows->FindWindowByClass("TKestrovaNoSuchClass"), std::nullopt);
  EXPECT_FALSE(windows->IsWindow(0));
  EXPECT_EQ(windows->WindowProcessId(0), 0u);
}

}  // namespace
}  // namespace kestrova::platform
