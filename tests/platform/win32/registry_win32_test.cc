// The Windows registry behind Registry, on the registry of the Wine prefix
// the test runs in: the keys and values the setup writes, in the 32-bit
// view, with the same answers as the hive files give.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "platform/win32/registry.h"

namespace kestrova::platform {
namespace {

// Each test below its own key, deleted at both ends.
class Win32RegistryTest : public ::testing::Test {
 protected:
  // Deletes leftovers before the test as well as after it, because a run that was broken off never
  // reached TearDown, and tests such as the first one expect their key to be missing at the start.
  void SetUp() override {
    // The running test's name becomes the last part of the path, so DeletingValuesAndKeys works
    // below SOFTWARE\KestrovaTest\DeletingValuesAndKeys and no test sees another's keys.
    base_ = std::string("SOFTWARE\\KestrovaTest\\") +
            ::testing::UnitTest::GetInstance()->current_test_info()->name();
    Clean();
  }
  void TearDown() override { Clean(); }
  // The results are ignored on purpose, since DeleteKeyTree answers false for a key that is not
  // there, which is the usual case here. A test that writes outside base_ needs its own line, as
  // ".kvtest" has.
  void Clean() {
    r.DeleteKeyTree(RootKey::LocalMachine, base_);
    r.DeleteKeyTree(RootKey::CurrentUser, base_);
    r.DeleteKeyTree(RootKey::ClassesRoot, ".kvtest");
  }

  Win32Registry r;
  std::string base_;
};

TEST_F(Win32RegistryTest, ValuesAreWrittenReadAndReplaced) {
  const std::string key = base_ + "\\Kestrova";
  // Asking about a missing key is an ordinary answer, false or nullopt, and not an error.
  EXPECT_FALSE(r.KeyExists(RootKey::LocalMachine, key));
  EXPECT_EQ(r.ReadValue(RootKey::LocalMachine, key, "Wersja"), std::nullopt);

  r.WriteValue(RootKey::LocalMachine, key, "Wersja", RegistryValue::String("81"));
  // Writing the same name again replaces the data: the read below expects "82" and not "81".
  r.WriteValue(RootKey::LocalMachine, key, "Wersja", RegistryValue::String("82"));
  // The largest DWORD, 4294967295, shows that the value comes back without a change of sign or a
  // cut.
  r.WriteValue(RootKey::LocalMachine, key, "Licznik", RegistryValue::Dword(0xFFFFFFFFu));
  // The empty name stands for the key's default value, which is written and read like a named one.
  r.WriteValue(RootKey::LocalMachine, key, "", RegistryValue::String("domyślna"));
  r.WriteValue(RootKey::LocalMachine, key, "Ścieżka",
               RegistryValue::String("C:\\Program Files (x86)\\Kestrova PRO\\Żółć.exe"));

  EXPECT_TRUE(r.KeyExists(RootKey::LocalMachine, base_));  // parents made
  EXPECT_EQ(r.ReadValue(RootKey::LocalMachine, key, "Wersja"), RegistryValue::String("82"));
  EXPECT_EQ(r.ReadValue(RootKey::LocalMachine, key, "Licznik"), RegistryValue::Dword(0xFFFFFFFFu));
  EXPECT_EQ(ReadString(r, RootKey::LocalMachine, key, ""), "domyślna");
  // The value was written as "Ścieżka" and is asked for as "ścieżka", so ignoring letter case has
  // to cover Polish letters and not just ASCII.
  EXPECT_EQ(ReadString(r, RootKey::LocalMachine, key, "ścieżka"),
            "C:\\Program Files (x86)\\Kestrova PRO\\Żółć.exe");
  // ReadString does not turn a number into text: a value of another type reads as if there were no
  // string.
  EXPECT_EQ(ReadString(r, RootKey::LocalMachine, key, "Licznik"), std::nullopt);  // a DWORD
  EXPECT_FALSE(r.KeyExists(RootKey::CurrentUser, key));  // the hives are separate
}

TEST_F(Win32RegistryTest, NamesIgnoreLetterCaseAndListsAreSorted) {
  const std::string key = base_ + "\\T";
  // The names go in unsorted, and each is used for a value and for a subkey, so that one expected
  // list serves both ValueNames and SubkeyNames.
  for (const char* name : {"beta", "Alpha", "gamma", "Delta", "Łódź"}) {
    r.WriteValue(RootKey::CurrentUser, key, name, RegistryValue::String(name));
    r.CreateKey(RootKey::CurrentUser, key + "\\" + name);
  }
  // This hits the existing "Alpha": the data changes, but the list below still holds five names
  // and the first spelling.
  r.WriteValue(RootKey::CurrentUser, key, "ALPHA", RegistryValue::String("again"));
  // The order ignores letter case. By plain character codes "Delta" would come before "beta", as
  // capitals sort ahead of small letters.
  const std::vector<std::string> sorted{"Alpha", "beta", "Delta", "gamma", "Łódź"};
  EXPECT_EQ(r.ValueNames(RootKey::CurrentUser, key), sorted);
  EXPECT_EQ(r.SubkeyNames(RootKey::CurrentUser, key), sorted);
  EXPECT_EQ(ReadString(r, RootKey::CurrentUser, key, "alpha"), "again");
  EXPECT_TRUE(r.KeyExists(RootKey::CurrentUser, key + "\\łÓDŹ"));
  // A missing key lists as empty, so a caller cannot tell it from an empty key without KeyExists.
  EXPECT_TRUE(r.ValueNames(RootKey::CurrentUser, base_ + "\\Missing").empty());
  EXPECT_TRUE(r.SubkeyNames(RootKey::CurrentUser, base_ + "\\Missing").empty());
  // Outer and doubled separators are ignored.
  EXPECT_EQ(ReadString(r, RootKey::CurrentUser, "\\" + base_ + "\\\\T\\", "beta"), "beta");
}

TEST_F(Win32RegistryTest, ClassesRootIsTheMachineClassesKey) {
  r.WriteValue(RootKey::ClassesRoot, ".kvtest", "", RegistryValue::String("Kestrova_Portfel"));
  // Written through ClassesRoot and read through LocalMachine: both paths must lead to the same
  // key, and the deletion below must show on both sides too.
  EXPECT_EQ(ReadString(r, RootKey::LocalMachine, "SOFTWARE\\Classes\\.kvtest", ""),
            "Kestrova_Portfel");
  EXPECT_TRUE(r.DeleteKeyTree(RootKey::ClassesRoot, ".KVTEST"));
  EXPECT_FALSE(r.KeyExists(RootKey::LocalMachine, "SOFTWARE\\Classes\\.kvtest"));
  EXPECT_FALSE(r.DeleteKeyTree(RootKey::ClassesRoot, ""));  // never the root itself
  // The empty path names the root itself, which is still there after the refused deletion.
  EXPECT_TRUE(r.KeyExists(RootKey::ClassesRoot, ""));
}

TEST_F(Win32RegistryTest, DeletingValuesAndKeys) {
  const std::string app = base_ + "\\Uninstall\\Kestrova";
  r.WriteValue(RootKey::LocalMachine, app, "DisplayName", RegistryValue::String("Kestrova PRO"));
  // Writing this value also makes "Sub" and "Deeper", which gives app the subkey that DeleteKey
  // must refuse to delete further down.
  r.WriteValue(RootKey::LocalMachine, app + "\\Sub\\Deeper", "x", RegistryValue::Dword(1));

  EXPECT_TRUE(r.DeleteValue(RootKey::LocalMachine, app, "displayname"));
  // The value went with the call before, under another letter case, so the same name now gives
  // false: the result says whether something was deleted.
  EXPECT_FALSE(r.DeleteValue(RootKey::LocalMachine, app, "DisplayName"));
  EXPECT_FALSE(r.DeleteValue(RootKey::LocalMachine, app + "\\Missing", "x"));
  // A key with subkeys is not deleted alone; a leaf is.
  EXPECT_FALSE(r.DeleteKey(RootKey::LocalMachine, app));
  EXPECT_TRUE(r.DeleteKey(RootKey::LocalMachine, app + "\\Sub\\Deeper"));
  EXPECT_FALSE(r.DeleteKey(RootKey::LocalMachine, app + "\\Sub\\Deeper"));
  // "Sub" became empty when "Deeper" went. A new child gives the tree two levels again, so
  // DeleteKeyTree has to work its way down.
  r.CreateKey(RootKey::LocalMachine, app + "\\Sub\\Again");
  EXPECT_TRUE(r.DeleteKeyTree(RootKey::LocalMachine, app));
  EXPECT_FALSE(r.KeyExists(RootKey::LocalMachine, app + "\\Sub"));
  EXPECT_FALSE(r.KeyExists(RootKey::LocalMachine, app));
  // Only the named key and what lies below it go; the parent stays even when it is left empty.
  EXPECT_TRUE(r.KeyExists(RootKey::LocalMachine, base_ + "\\Uninstall"));
  EXPECT_FALSE(r.DeleteKeyTree(RootKey::LocalMachine, app));
  EXPECT_FALSE(r.DeleteKey(RootKey::LocalMachine, ""));
}

// On 64-bit Windows (and a 64-bit Wine prefix) a 32-bit program's machine
// keys live below Wow6432Node; the setup writes there, where the product's
// 32-bit programs read them.
TEST_F(Win32RegistryTest, MachineKeysGoToTheThirtyTwoBitView) {
  // The flag is set only for a 32-bit process on 64-bit Windows, so a 64-bit build of this test is
  // skipped too. It starts as FALSE, so a failed call also leads to the skip.
  BOOL wow64 = FALSE;
  IsWow64Process(GetCurrentProcess(), &wow64);
  if (!wow64) GTEST_SKIP() << "a 32-bit system has one view only";
  r.WriteValue(RootKey::LocalMachine, base_, "Widok", RegistryValue::String("32"));
  // Spells out base_ by hand with Wow6432Node put in. The last part is this test's name, so
  // renaming the test means changing this string and the one below.
  const std::wstring key =
      L"SOFTWARE\\Wow6432Node\\KestrovaTest\\MachineKeysGoToTheThirtyTwoBitView";
  HKEY open = nullptr;
  // KEY_WOW64_64KEY asks Windows itself for the 64-bit view, where the 32-bit keys appear below
  // Wow6432Node. Going through r would only show that it agrees with itself.
  ASSERT_EQ(
      RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &open),
      ERROR_SUCCESS);
  RegCloseKey(open);
  // The same path without Wow6432Node must be missing in the 64-bit view; otherwise the value was
  // written to the wrong view or to both.
  const std::wstring native = L"SOFTWARE\\KestrovaTest\\MachineKeysGoToTheThirtyTwoBitView";
  EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, native.c_str(), 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY,
                          &open),
            ERROR_FILE_NOT_FOUND);
}

TEST_F(Win32RegistryTest, TheSetupMayWriteBothHives) {
  // Holds only when the test runs with rights to write the machine hive, which the other tests
  // here need as well.
  EXPECT_TRUE(r.CanWrite(RootKey::LocalMachine));
  EXPECT_TRUE(r.CanWrite(RootKey::CurrentUser));
}

}  // namespace
}  // namespace kestrova::platform
