// The folder picker of the Win32 view: the system's folder browser titled
// "Select a directory", opened at the deepest existing folder of the path
// given; the folder chosen comes back as a Windows path (a drive as "C:\"),
// cancelling gives nothing. Driven from a second thread while the picker
// runs modally.
#include "app/win32/folder_picker_win32.h"

#include <commctrl.h>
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

// The name the picker's folder tree shows for its selected folder.
std::wstring SelectedFolderName(HWND picker) {
  HWND tree = FindWindowExW(picker, nullptr, L"SysTreeView32", nullptr);
  for (HWND child = GetWindow(picker, GW_CHILD); !tree && child;
       child = GetWindow(child, GW_HWNDNEXT)) {
    tree = FindWindowExW(child, nullptr, L"SysTreeView32", nullptr);
  }
  if (!tree) return {};
  auto* item = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  if (!item) return {};
  wchar_t name[MAX_PATH] = {};
  TVITEMW look{};
  look.mask = TVIF_TEXT;
  look.hItem = item;
  look.pszText = name;
  look.cchTextMax = MAX_PATH;
  SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&look));
  return name;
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

  // Opens the picker at INITIAL while a second thread finds it, chooses
  // SELECT in it (unless empty), waits until the tree shows LEAF selected
  // (unless empty) and presses BUTTON.
  std::optional<std::string> ChooseDriven(const std::string& initial, const std::wstring& select,
                                          const std::wstring& leaf, int button) {
    const DWORD self = GetCurrentThreadId();
    std::thread driver([&] {
      HWND picker = WaitForWindow(self, kFolderPickerCaption);
      found_ = picker != nullptr;
      if (!picker) return;
      // The tree is filled once the window is up: asked again until the
      // folder shows selected, as a click would leave it.
      for (int i = 0; i < 50; ++i) {
        if (!select.empty()) {
          SendMessageW(picker, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(select.c_str()));
        }
        Sleep(100);
        if (SelectedFolderName(picker).find(leaf) != std::wstring::npos) break;
      }
      treeShowed_ = SelectedFolderName(picker);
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
  std::wstring treeShowed_;
};

TEST_F(Win32FolderPicker, OpensAtTheDeepestExistingFolderOfTheChoice) {
  const std::optional<std::string> chosen =
      ChooseDriven(Narrow(programs_ + L"\\brak\\głębiej"), L"", L"Programy", IDOK);
  ASSERT_TRUE(found_);
  EXPECT_EQ(treeShowed_, L"Programy");
  ASSERT_TRUE(chosen);
  EXPECT_EQ(Folded(Wide(*chosen)), Folded(programs_));
}

TEST_F(Win32FolderPicker, GivesTheChosenFolderAsAWindowsPath) {
  struct Case {
    std::wstring select;
    std::wstring leaf;  // its name in the tree
    std::wstring expected;
  };
  for (const Case& c : {Case{programs_, L"Programy", programs_}, Case{L"C:\\", L"C:", L"C:\\"}}) {
    const std::optional<std::string> chosen = ChooseDriven("", c.select, c.leaf, IDOK);
    ASSERT_TRUE(found_);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(Folded(Wide(*chosen)), Folded(c.expected)) << Narrow(treeShowed_);
  }
}

TEST_F(Win32FolderPicker, CancellingGivesNothing) {
  EXPECT_EQ(ChooseDriven(Narrow(programs_), L"", L"", IDCANCEL), std::nullopt);
  EXPECT_TRUE(found_);
}

}  // namespace
}  // namespace kestrova::app::win32
