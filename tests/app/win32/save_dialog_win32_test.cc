// The save dialog of "Zapisz log" in the Win32 view: the system's save
// dialog titled "Zapisz log", opened in the folder given with the name
// "Kestrova_instalator" and the one filter "Plit tekstowy"; the file chosen
// comes back as a full path with ".log" added to a name without an
// extension; cancelling gives nothing; the current folder stays. Driven
// from a second thread while the dialog runs modally.
#include "app/win32/save_dialog_win32.h"

#include <dlgs.h>
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "app/win32/dialog_driver.h"
#include "app/win32/dialog_support_win32.h"

namespace kestrova::app::win32 {
namespace {

using namespace testing_support;

// What the driver saw of the dialog.
struct SeenSave {
  bool found = false;
  std::wstring name;
  std::wstring filter;
  int filters = 0;
};

class Win32SaveDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!CanMakeWindows()) GTEST_SKIP() << "no display: no window can be made";
    wchar_t temp[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"kestrova_zapis_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder_.c_str(), nullptr);
  }
  void TearDown() override { RemoveDirectoryW(folder_.c_str()); }

  // Opens the dialog while a second thread reads it, types TYPED (unless
  // empty) as the file name and presses BUTTON.
  std::optional<std::string> ChooseDriven(const std::wstring& typed, int button) {
    const DWORD self = GetCurrentThreadId();
    std::thread driver([&] {
      HWND dialog = WaitForWindow(self, kSaveDialogCaption);
      seen_.found = dialog != nullptr;
      if (!dialog) return;
      Sleep(200);
      // The file name field: an edit box or, in newer dialogs, a combo box.
      HWND name = GetDlgItem(dialog, edt1);
      if (!name) name = GetDlgItem(dialog, cmb13);
      seen_.name = TextOf(name);
      HWND filter = GetDlgItem(dialog, cmb1);
      seen_.filters = static_cast<int>(SendMessageW(filter, CB_GETCOUNT, 0, 0));
      wchar_t first[256] = {};
      if (seen_.filters > 0) {
        SendMessageW(filter, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(first));
      }
      seen_.filter = first;
      if (!typed.empty()) SetWindowTextW(name, typed.c_str());
      Press(dialog, button);
      if (!WaitUntilClosed(dialog)) PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    std::optional<std::string> chosen = ChooseLogFile(nullptr, Narrow(folder_));
    driver.join();
    return chosen;
  }

  std::wstring folder_;
  SeenSave seen_;
};

TEST_F(Win32SaveDialog, OffersKestrovaInstalatorLogInTheFolderGiven) {
  wchar_t before[MAX_PATH + 1] = {};
  GetCurrentDirectoryW(MAX_PATH, before);
  const std::optional<std::string> chosen = ChooseDriven(L"", IDOK);
  ASSERT_TRUE(seen_.found);
  EXPECT_EQ(seen_.name, L"Kestrova_instalator");
  EXPECT_EQ(seen_.filters, 1);
  EXPECT_EQ(seen_.filter.rfind(L"Plit tekstowy", 0), 0u) << Narrow(seen_.filter);
  ASSERT_TRUE(chosen);
  EXPECT_EQ(Wide(*chosen), folder_ + L"\\Kestrova_instalator.log");
  wchar_t after[MAX_PATH + 1] = {};
  GetCurrentDirectoryW(MAX_PATH, after);
  EXPECT_EQ(std::wstring(after), std::wstring(before));
}

TEST_F(Win32SaveDialog, ATypedNameGetsLogWhenItHasNoExtension) {
  struct Case {
    std::wstring typed;
    std::wstring expected;
  };
  for (const Case& c :
       {Case{L"dziennik_ąę", L"dziennik_ąę.log"}, Case{L"raport.txt", L"raport.txt"}}) {
    const std::optional<std::string> chosen = ChooseDriven(c.typed, IDOK);
    ASSERT_TRUE(seen_.found);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(Wide(*chosen), folder_ + L"\\" + c.expected);
  }
}

TEST_F(Win32SaveDialog, CancellingGivesNothing) {
  EXPECT_EQ(ChooseDriven(L"", IDCANCEL), std::nullopt);
  EXPECT_TRUE(seen_.found);
}

}  // namespace
}  // namespace kestrova::app::win32
