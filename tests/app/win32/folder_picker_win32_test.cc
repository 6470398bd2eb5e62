// The folder picker of the Win32 view: the system's folder browser titled
// "Select a directory", opened at the deepest existing folder of the path
// given; the folder chosen comes back as a Windows path (a drive as "C:\"),
// cancelling gives nothing. Driven from a second thread while the picker
// runs modally.
#include "app/win32/folder_picker_win32.h"

#include <gtest/gtest.h>
#include <shlobj.h>

#include <optional>
#include <thread>

#include "app/win32/dialog_driver.h"
#include "app/win32/dialog_support_win32.h"

namespace kestrova::app::win32 {
namespace {

using namespace testing_support;

std::wstring Folded(std::wstring text) {
  CharLowerBuffW(text.data(), static_cast<DWORD>(text.size()));
  return text;
}

class Win32FolderPicker : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CanMakeWindows()) GTEST_SKIP() << "no display: no window can be made";
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    base_ = std::wstring(temp) + L"kestrova_wybór_" + std::to_wstring(GetCurrentProcessId());
    programs_ = base_ + L"\\Programy";
    CreateDirectoryW(base_.c_str(), nullptr);
    CreateDirectoryW(programs_.c_str(), nullptr);
  }
  void TearDown() override {
    RemoveDirectoryW(programs_.c_str());
    RemoveDirectoryW(base_.c_str());
  }

  // Opens the picker at INITIAL while a second thread finds it, lets DRIVE
  // work on it and presses BUTTON.
  std::optional<std::string> ChooseDriven(const std::string& initial, const std::wstring& select,
                                          int button) {
    const DWORD self = GetCurrentThreadId();
    std::thread driver([&] {
      HWND picker = WaitForWindow(self, kFolderPickerCaption);
      found_ = picker != nullptr;
      if (!picker) return;
      Sleep(300);  // the folder tree is filled once the window is up
      if (!select.empty()) {
        SendMessageW(picker, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(select.c_str()));
      }
      Press(picker, button);
      if (!WaitUntilClosed(picker)) PostMessageW(picker, WM_COMMAND, IDCANCEL, 0);
    });
    std::optional<std::string> chosen = ChooseFolder(nullptr, initial);
    driver.join();
    return chosen;
  }

  std::wstring base_;
  std::wstring programs_;
  bool found_ = false;
};

TEST_F(Win32FolderPicker, OpensAtTheDeepestExistingFolderOfTheChoice) {
  const std::optional<std::string> chosen =
      ChooseDriven(Narrow(programs_ + L"\\brak\\głębiej"), L"", IDOK);
  ASSERT_TRUE(found_);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(Folded(Wide(*chosen)), Folded(programs_));
}

TEST_F(Win32FolderPicker, GivesTheChosenFolderAsAWindowsPath) {
  struct Case {
    std::wstring select;
    std::wstring expected;
  };
  for (const Case& c : {Case{programs_, programs_}, Case{L"C:\\", L"C:\\"}}) {
    const std::optional<std::string> chosen = ChooseDriven("", c.select, IDOK);
    ASSERT_TRUE(found_);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(Folded(Wide(*chosen)), Folded(c.expected));
  }
}

TEST_F(Win32FolderPicker, CancellingGivesNothing) {
  EXPECT_EQ(ChooseDriven(Narrow(programs_), L"", IDCANCEL), std::nullopt);
  EXPECT_TRUE(found_);
}

}  // namespace
}  // namespace kestrova::app::win32
