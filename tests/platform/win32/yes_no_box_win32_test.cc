// The Yes/No box on Windows: its buttons say "Tak" and "Nie" whatever the
// language of Windows, each gives its answer, and a box asked for later by
// anyone else keeps the system's own words. The box is driven from a second
// thread as a person would press it. Boxes need a display (Xvfb under Wine):
// without one the test is skipped.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <thread>

#include "app/win32/dialog_driver.h"
#include "platform/real_facilities.h"
#include "platform/user_interaction.h"

namespace kestrova::platform {
namespace {

using testing_support::CanMakeWindows;
using testing_support::Press;
using testing_support::TextOf;
using testing_support::WaitForWindow;

// The two buttons' words as the box shows them once it is up.
struct SeenBox {
  bool found = false;
  std::wstring yes;
  std::wstring no;
};

// The active window of THREAD.
HWND ActiveOf(DWORD thread) {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  return GetGUIThreadInfo(thread, &info) ? info.hwndActive : nullptr;
}

// Waits for the box captioned CAPTION of THREAD, reads its buttons once it
// is active (they are renamed as it is activated) and presses BUTTON.
SeenBox DriveBox(DWORD thread, const std::wstring& caption, int button) {
  SeenBox seen;
  HWND box = WaitForWindow(thread, caption);
  if (!box) return seen;
  seen.found = true;
  for (int i = 0; i < 100 && ActiveOf(thread) != box; ++i) Sleep(20);
  seen.yes = TextOf(GetDlgItem(box, IDYES));
  seen.no = TextOf(GetDlgItem(box, IDNO));
  Press(box, button);
  return seen;
}

TEST(Win32YesNoBox, TheButtonsSayTakAndNieAndEachGivesItsAnswer) {
  SetEnvironmentVariableW(L"KESTROVA_ASSUME", nullptr);
  if (!CanMakeWindows()) GTEST_SKIP() << "no display: no box can be shown";
  std::unique_ptr<UserInteraction> user = MakeHostUserInteraction();
  const DWORD self = GetCurrentThreadId();
  // A Polish caption: the box is found by its wide text.
  const std::wstring caption = L"Kestrova PRO – usuwanie";
  for (const int button : {IDYES, IDNO}) {
    SeenBox seen;
    std::thread driver([&] { seen = DriveBox(self, caption, button); });
    const bool answer = user->AskYesNo("Kestrova PRO – usuwanie",
                                       "Odinstalować program Kestrova PRO?", "Tak", "Nie");
    driver.join();
    ASSERT_TRUE(seen.found) << "no box captioned as asked";
    EXPECT_EQ(seen.yes, L"Tak");
    EXPECT_EQ(seen.no, L"Nie");
    EXPECT_EQ(answer, button == IDYES) << (button == IDYES ? "Tak" : "Nie");
  }

  // The renaming went with the box: another Yes/No box of the thread keeps
  // the system's words.
  SeenBox later;
  std::thread driver([&] { later = DriveBox(self, L"Inne pytanie", IDNO); });
  const int answer = MessageBoxW(nullptr, L"?", L"Inne pytanie", MB_YESNO);
  driver.join();
  ASSERT_TRUE(later.found);
  EXPECT_EQ(answer, IDNO);
  EXPECT_NE(later.yes, L"Tak");
  EXPECT_NE(later.no, L"Nie");
  EXPECT_FALSE(later.yes.empty());
}

}  // namespace
}  // namespace kestrova::platform
