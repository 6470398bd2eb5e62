// The update notice of the Win32 view: caption, size, its lines where the
// window puts them, the gradient behind them, "Zamknij" and the close box
// close it, each showing counted; KESTROVA_ASSUME shows nothing. Driven from
// a second thread while the notice runs modally.
#include "app/win32/update_notice_win32.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/win32/dialog_driver.h"

namespace kestrova::app::win32 {
namespace {

using namespace testing_support;

constexpr wchar_t kCaption[] = L"Aktualizacja";

// What the driver saw of the notice.
struct SeenNotice {
  bool found = false;
  bool closed = false;
  SIZE client{};
  LONG_PTR extended = 0;
  std::vector<SeenControl> controls;
  COLORREF top = CLR_INVALID;
  COLORREF bottom = CLR_INVALID;
};

// Shows NOTICE while a second thread reads it and closes it with CLOSE.
SeenNotice ShowDriven(TfrmUpdate& notice, void (*close)(HWND)) {
  SeenNotice seen;
  const DWORD self = GetCurrentThreadId();
  std::thread driver([&] {
    HWND window = WaitForWindow(self, kCaption);
    if (!window) return;
    seen.found = true;
    seen.client = ClientSize(window);
    seen.extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
    seen.controls = ControlsOf(window);
    // The background as the screen shows it, right of the header picture.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC dc = GetDC(window);
    seen.top = GetPixel(dc, 600, 1);
    seen.bottom = GetPixel(dc, 600, 349);
    ReleaseDC(window, dc);
    close(window);
    seen.closed = WaitUntilClosed(window);
    if (!seen.closed) PostMessageW(window, WM_CLOSE, 0, 0);
  });
  notice.ShowModal(nullptr);
  driver.join();
  return seen;
}

TEST(Win32UpdateNotice, ShowsWhatChangedAndZamknijClosesIt) {
  SetEnvironmentVariableW(L"KESTROVA_ASSUME", nullptr);
  if (!CanMakeWindows()) GTEST_SKIP() << "no display: no window can be made";
  TfrmUpdate notice;
  const SeenNotice seen =
      ShowDriven(notice, [](HWND window) { Press(window, TfrmUpdate::kCloseId); });
  ASSERT_TRUE(seen.found);
  EXPECT_TRUE(seen.closed);
  EXPECT_EQ(seen.client.cx, 676);
  EXPECT_EQ(seen.client.cy, 351);
  EXPECT_TRUE(seen.extended & WS_EX_TOOLWINDOW);
  struct Line {
    const wchar_t* text;
    int x, y;
  };
  for (const Line& line : {
           Line{L"Aktualizacja programu Kestrova PRO zakończona pomyślnie.", 11, 96},
           Line{L"Zmiany:", 11, 127},
           Line{L"Dodano opłaty administracyjne w portfelach", 27, 158},
           Line{L"Dodano opłaty za zarządzanie w portfelach", 27, 189},
           Line{L"Nowy, znacznie szybszy aktualizator danych", 27, 220},
           Line{L"UWAGA, program uruchamiamy nową ikoną, taką jak obrazku:", 27, 282},
       }) {
    const SeenControl* label = FindControl(seen.controls, line.text);
    ASSERT_NE(label, nullptr) << "a line is missing";
    EXPECT_EQ(label->place.left, line.x);
    EXPECT_EQ(label->place.top, line.y);
    EXPECT_TRUE(label->visible);
  }
  const SeenControl* close = FindControl(seen.controls, L"Zamknij");
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->place.left, 578);
  EXPECT_EQ(close->place.top, 318);
  EXPECT_EQ(close->place.right - close->place.left, 75);
  EXPECT_EQ(close->place.bottom - close->place.top, 25);
  EXPECT_EQ(seen.controls.size(), 7u);
  // Dark blue at the top, bright blue at the bottom, nothing but blue.
  if (seen.top != CLR_INVALID && seen.bottom != CLR_INVALID) {
    EXPECT_EQ(GetRValue(seen.top), 0);
    EXPECT_EQ(GetGValue(seen.top), 0);
    EXPECT_NEAR(GetBValue(seen.top), 51, 2);
    EXPECT_EQ(GetRValue(seen.bottom), 0);
    EXPECT_NEAR(GetBValue(seen.bottom), 253, 2);
  }
  EXPECT_EQ(notice.Showings(), 1);

  // The close box and Escape close it too; the notice is shown again as
  // it was.
  for (void (*closing)(HWND) :
       {+[](HWND window) { SendMessageW(window, WM_CLOSE, 0, 0); },
        +[](HWND window) { SendMessageW(window, WM_COMMAND, IDCANCEL, 0); }}) {
    const SeenNotice again = ShowDriven(notice, closing);
    ASSERT_TRUE(again.found);
    EXPECT_TRUE(again.closed);
    EXPECT_EQ(again.controls.size(), 7u);
  }
  EXPECT_EQ(notice.Showings(), 3);

  // "Zamknij" has the keyboard: Enter closes the notice.
  const DWORD self = GetCurrentThreadId();
  int focused = 0;
  bool closed = false;
  std::thread driver([&] {
    HWND window = WaitForWindow(self, kCaption);
    if (!window) return;
    focused = GetDlgCtrlID(FocusOf(self));
    PressKey(self, VK_RETURN);
    closed = WaitUntilClosed(window);
    if (!closed) PostMessageW(window, WM_CLOSE, 0, 0);
  });
  notice.ShowModal(nullptr);
  driver.join();
  EXPECT_EQ(focused, TfrmUpdate::kCloseId);
  EXPECT_TRUE(closed);
}

TEST(Win32UpdateNotice, ItsOwnerWaitsDisabledAndComesBack) {
  SetEnvironmentVariableW(L"KESTROVA_ASSUME", nullptr);
  if (!CanMakeWindows()) GTEST_SKIP() << "no display: no window can be made";
  // The wizard's stand-in: a window of the test's thread.
  HWND owner = CreateWindowExW(0, L"STATIC", L"Setup", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100,
                               nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  ASSERT_NE(owner, nullptr);
  TfrmUpdate notice;
  const DWORD self = GetCurrentThreadId();
  bool ownerEnabledMeanwhile = true;
  HWND ownerSeen = nullptr;
  wchar_t className[32] = {};
  std::thread driver([&] {
    HWND window = WaitForWindow(self, kCaption);
    if (!window) return;
    ownerEnabledMeanwhile = IsWindowEnabled(owner);
    ownerSeen = GetWindow(window, GW_OWNER);
    GetClassNameW(window, className, 32);
    Press(window, TfrmUpdate::kCloseId);
    if (!WaitUntilClosed(window)) PostMessageW(window, WM_CLOSE, 0, 0);
  });
  notice.ShowModal(owner);
  driver.join();
  EXPECT_FALSE(ownerEnabledMeanwhile);
  EXPECT_EQ(ownerSeen, owner);
  EXPECT_STREQ(className, L"TfrmUpdate");
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_FALSE(IsWindowVisible(notice.Window()));

  // An owner that a dialog below had disabled stays disabled.
  EnableWindow(owner, FALSE);
  std::thread second([&] {
    HWND window = WaitForWindow(self, kCaption);
    if (window) Press(window, TfrmUpdate::kCloseId);
  });
  notice.ShowModal(owner);
  second.join();
  EXPECT_FALSE(IsWindowEnabled(owner));
  DestroyWindow(owner);
}

TEST(Win32UpdateNotice, KestrovaAssumeCountsTheShowingAndShowsNothing) {
  SetEnvironmentVariableW(L"KESTROVA_ASSUME", L"yes");
  TfrmUpdate notice;
  notice.ShowModal(nullptr);
  EXPECT_EQ(notice.Showings(), 1);
  EXPECT_EQ(notice.Window(), nullptr);
  SetEnvironmentVariableW(L"KESTROVA_ASSUME", nullptr);
}

}  // namespace
}  // namespace kestrova::app::win32
