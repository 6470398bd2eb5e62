// The agreement dialog of the Win32 view: its caption, size, texts and
// buttons; "Dalej >>>" only after "Akceptuję"; "Anuluj" and the close box
// leave the agreement as it was; the selection stays for the next showing;
// the scroll bar scrolls the agreement; KESTROVA_ASSUME answers without a
// window. Driven from a second thread while the dialog runs modally.
#include "app/win32/agreement_dialog_win32.h"

#include <gtest/gtest.h>
#include <richedit.h>

#include <functional>
#include <thread>

#include "app/win32/dialog_driver.h"
#include "app/win32/dialog_support_win32.h"

namespace kestrova::app::win32 {
namespace {

using namespace testing_support;

constexpr wchar_t kCaption[] = L"Umowa Licencyjna.";

// Whether the character at AT of the rich text view TEXT is bold.
bool BoldAt(HWND text, LONG at) {
  CHARRANGE one{at, at + 1};
  SendMessageW(text, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&one));
  CHARFORMAT2W look{};
  look.cbSize = sizeof look;
  look.dwMask = CFM_BOLD;
  SendMessageW(text, EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&look));
  return (look.dwEffects & CFE_BOLD) != 0;
}

class Win32AgreementDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    SetEnvironmentVariableW(L"KESTROVA_ASSUME", nullptr);
    if (!CanMakeWindows()) GTEST_SKIP() << "no display: no window can be made";
  }

  // Shows the dialog modally while DRIVE works on its window from another
  // thread; false when the window never came.
  bool ShowDriven(TForm2& dialog, const std::function<void(HWND)>& drive) {
    const DWORD self = GetCurrentThreadId();
    bool found = false;
    std::thread driver([&] {
      HWND window = WaitForWindow(self, kCaption);
      found = window != nullptr;
      if (!window) return;
      drive(window);
      // Whatever the steps did, the dialog ends.
      if (!WaitUntilClosed(window, 500)) PostMessageW(window, WM_CLOSE, 0, 0);
    });
    dialog.ShowModal(nullptr);
    driver.join();
    return found;
  }

  RunState state_;
};

TEST_F(Win32AgreementDialog, ShowsTheAgreementAndAcceptsOnlyAfterAkceptuje) {
  TForm2 dialog(state_);
  std::vector<SeenControl> controls;
  SIZE client{};
  LONG_PTR extended = 0;
  std::wstring agreement;
  wchar_t className[32] = {};
  bool firstBold = false;
  bool lastBold = true;
  bool openAfterDisabledNext = false;
  bool nextEnabledAfterAccept = false;
  bool closedByNext = false;
  ASSERT_TRUE(ShowDriven(dialog, [&](HWND window) {
    controls = ControlsOf(window);
    client = ClientSize(window);
    extended = GetWindowLongPtrW(window, GWL_EXSTYLE);
    GetClassNameW(window, className, 32);
    HWND text = GetDlgItem(window, TForm2::kTextId);
    agreement = TextOf(text);
    firstBold = BoldAt(text, 0);
    GETTEXTLENGTHEX count{GTL_NUMCHARS | GTL_PRECISE, 1200};
    const LONG length = static_cast<LONG>(
        SendMessageW(text, EM_GETTEXTLENGTHEX, reinterpret_cast<WPARAM>(&count), 0));
    lastBold = BoldAt(text, length - 3);
    // "Dalej >>>" does nothing while "Nie Akceptuję !!!" is selected.
    Press(window, TForm2::kNextId);
    Sleep(200);
    openAfterDisabledNext = IsWindowVisible(window);
    Press(window, TForm2::kAcceptId);
    nextEnabledAfterAccept = IsWindowEnabled(GetDlgItem(window, TForm2::kNextId));
    Press(window, TForm2::kNextId);
    closedByNext = WaitUntilClosed(window);
  }));
  EXPECT_EQ(client.cx, 794);
  EXPECT_EQ(client.cy, 576);
  EXPECT_TRUE(extended & WS_EX_TOOLWINDOW);
  EXPECT_STREQ(className, L"TForm2");

  struct Expected {
    const wchar_t* text;
    RECT place;  // left, top, right, bottom in the client area
    bool enabled;
  };
  for (const Expected& e : {
           Expected{L"Powyższe warunki umowy:", {288, 512, 473, 569}, true},
           Expected{L"Dalej >>>", {702, 543, 777, 568}, false},
           Expected{L"Anuluj", {8, 543, 83, 568}, true},
       }) {
    const SeenControl* control = FindControl(controls, e.text);
    ASSERT_NE(control, nullptr) << "no control says the text";
    EXPECT_EQ(control->place.left, e.place.left);
    EXPECT_EQ(control->place.top, e.place.top);
    EXPECT_EQ(control->place.right, e.place.right);
    EXPECT_EQ(control->place.bottom, e.place.bottom);
    EXPECT_EQ(control->enabled, e.enabled);
  }
  const SeenControl* title = FindControl(controls, L"Proszę przeczytać Umowę Licencyjną");
  ASSERT_NE(title, nullptr);
  EXPECT_LT(title->place.bottom, 41);
  const SeenControl* accept = FindControl(controls, L"Akceptuję");
  const SeenControl* refuse = FindControl(controls, L"Nie Akceptuję !!!");
  ASSERT_NE(accept, nullptr);
  ASSERT_NE(refuse, nullptr);
  EXPECT_EQ(accept->place.left, 288 + 16);
  EXPECT_EQ(accept->place.top, 512 + 16);
  EXPECT_EQ(refuse->place.top, 512 + 32);
  // The agreement as text: its bold title first, no mark-up left, its
  // paragraphs in plain letters.
  std::wstring opening = agreement.substr(0, 100);
  CharLowerBuffW(opening.data(), static_cast<DWORD>(opening.size()));
  EXPECT_NE(opening.find(L"umowa licencyjna"), std::wstring::npos) << Narrow(opening);
  EXPECT_TRUE(firstBold);
  EXPECT_FALSE(lastBold);
  EXPECT_GT(agreement.size(), 500u);
  EXPECT_EQ(agreement.find(L'<'), std::wstring::npos);
  EXPECT_EQ(agreement.find(L"&amp;"), std::wstring::npos);

  EXPECT_TRUE(openAfterDisabledNext);
  EXPECT_TRUE(nextEnabledAfterAccept);
  EXPECT_TRUE(closedByNext);
  EXPECT_TRUE(state_.AgreementAccepted);
}

TEST_F(Win32AgreementDialog, AnulujAndTheCloseBoxLeaveItAndTheSelectionStays) {
  TForm2 dialog(state_);
  ASSERT_TRUE(ShowDriven(dialog, [](HWND window) {
    Press(window, TForm2::kAcceptId);
    Press(window, TForm2::kCancelId);
  }));
  EXPECT_FALSE(state_.AgreementAccepted);

  // The second showing starts with the previous selection; its close box
  // leaves the agreement as it was too.
  bool acceptSelected = false;
  bool refuseSelected = true;
  bool nextEnabled = false;
  bool closed = false;
  ASSERT_TRUE(ShowDriven(dialog, [&](HWND window) {
    acceptSelected =
        SendMessageW(GetDlgItem(window, TForm2::kAcceptId), BM_GETCHECK, 0, 0) == BST_CHECKED;
    refuseSelected =
        SendMessageW(GetDlgItem(window, TForm2::kRefuseId), BM_GETCHECK, 0, 0) == BST_CHECKED;
    nextEnabled = IsWindowEnabled(GetDlgItem(window, TForm2::kNextId));
    SendMessageW(window, WM_CLOSE, 0, 0);
    closed = WaitUntilClosed(window);
  }));
  EXPECT_TRUE(acceptSelected);
  EXPECT_FALSE(refuseSelected);
  EXPECT_TRUE(nextEnabled);
  EXPECT_TRUE(closed);
  EXPECT_FALSE(state_.AgreementAccepted);

  // Refusing again disables "Dalej >>>" again.
  bool nextEnabledAfterRefuse = true;
  ASSERT_TRUE(ShowDriven(dialog, [&](HWND window) {
    Press(window, TForm2::kRefuseId);
    nextEnabledAfterRefuse = IsWindowEnabled(GetDlgItem(window, TForm2::kNextId));
    Press(window, TForm2::kNextId);
    Sleep(100);
    SendMessageW(window, WM_COMMAND, IDCANCEL, 0);  // Escape
  }));
  EXPECT_FALSE(nextEnabledAfterRefuse);
  EXPECT_FALSE(state_.AgreementAccepted);
}

TEST_F(Win32AgreementDialog, TheKeyboardAlonePassesTheDialog) {
  TForm2 dialog(state_);
  const DWORD self = GetCurrentThreadId();
  int focusAtStart = 0;
  int focusOnTheGroup = 0;
  int focusAfterUp = 0;
  int focusOnNext = 0;
  ASSERT_TRUE(ShowDriven(dialog, [&](HWND) {
    focusAtStart = GetDlgCtrlID(FocusOf(self));
    PressKey(self, VK_TAB);  // to the scroll bar
    PressKey(self, VK_TAB);  // to the selected radio button
    focusOnTheGroup = GetDlgCtrlID(FocusOf(self));
    PressKey(self, VK_UP);  // "Akceptuję", selected as it gets the focus
    focusAfterUp = GetDlgCtrlID(FocusOf(self));
    PressKey(self, VK_TAB);
    focusOnNext = GetDlgCtrlID(FocusOf(self));
    PressKey(self, VK_RETURN);
  }));
  EXPECT_EQ(focusAtStart, TForm2::kTextId);
  EXPECT_EQ(focusOnTheGroup, TForm2::kRefuseId);
  EXPECT_EQ(focusAfterUp, TForm2::kAcceptId);
  EXPECT_EQ(focusOnNext, TForm2::kNextId);
  EXPECT_TRUE(state_.AgreementAccepted);

  // Escape closes it as "Anuluj" does.
  state_.AgreementAccepted = false;
  bool closed = false;
  ASSERT_TRUE(ShowDriven(dialog, [&](HWND window) {
    PressKey(self, VK_ESCAPE);
    closed = WaitUntilClosed(window);
  }));
  EXPECT_TRUE(closed);
  EXPECT_FALSE(state_.AgreementAccepted);
}

TEST_F(Win32AgreementDialog, TheScrollBarRunsFromZeroTo1500ThroughTheWholeText) {
  TForm2 dialog(state_);
  int minimum = -1;
  int maximum = -1;
  POINT atStart{-1, -1};
  POINT atEnd{};
  POINT atMiddle{};
  int middleBar = -1;
  ASSERT_TRUE(ShowDriven(dialog, [&](HWND window) {
    HWND bar = GetDlgItem(window, TForm2::kScrollBarId);
    HWND text = GetDlgItem(window, TForm2::kTextId);
    GetScrollRange(bar, SB_CTL, &minimum, &maximum);
    SendMessageW(text, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&atStart));
    SendMessageW(window, WM_VSCROLL, MAKEWPARAM(SB_BOTTOM, 0), reinterpret_cast<LPARAM>(bar));
    SendMessageW(text, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&atEnd));
    SendMessageW(window, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 750),
                 reinterpret_cast<LPARAM>(bar));
    SendMessageW(text, EM_GETSCROLLPOS, 0, reinterpret_cast<LPARAM>(&atMiddle));
    middleBar = GetScrollPos(bar, SB_CTL);
    Press(window, TForm2::kCancelId);
  }));
  EXPECT_EQ(minimum, 0);
  EXPECT_EQ(maximum, 1500);
  EXPECT_EQ(atStart.y, 0);
  EXPECT_GT(atEnd.y, 0);  // the agreement is longer than the view
  EXPECT_GT(atMiddle.y, 0);
  EXPECT_LT(atMiddle.y, atEnd.y);
  EXPECT_NEAR(atMiddle.y, atEnd.y / 2, atEnd.y / 10 + 20);
  EXPECT_EQ(middleBar, 750);
}

TEST(Win32AgreementDialogAssumed, KestrovaAssumeAnswersWithoutAWindow) {
  for (const bool yes : {true, false}) {
    SetEnvironmentVariableW(L"KESTROVA_ASSUME", yes ? L"yes" : L"no");
    RunState state;
    TForm2 dialog(state);
    dialog.ShowModal(nullptr);
    EXPECT_EQ(state.AgreementAccepted, yes);
    EXPECT_EQ(dialog.Window(), nullptr);
  }
  SetEnvironmentVariableW(L"KESTROVA_ASSUME", nullptr);
}

}  // namespace
}  // namespace kestrova::app::win32
