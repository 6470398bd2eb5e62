// The shell's special folders on Windows, as the setup asks for them by the
// names of the "Shell Folders" values: there, without a closing "\", and
// Quick Launch below the application data of both scopes.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>

#include "platform/special_folders.h"
#include "platform/win32/utf16_text.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;

// Takes a UTF-8 path and widens it first, so that a user folder with Polish letters is found. A
// missing path and a plain file both give false.
bool IsFolder(const std::string& path) { return fs::is_directory(fs::path(Wide(path))); }

TEST(Win32SpecialFolders, EveryFolderTheSetupNamesExists) {
  // The user's folders are asked for under CurrentUser and the "Common" ones under LocalMachine;
  // the checks after the loop show that the pairing matters.
  for (const auto& [root, name] :
       std::vector<std::pair<RootKey, const char*>>{{RootKey::CurrentUser, "AppData"},
                                                    {RootKey::CurrentUser, "Desktop"},
                                                    {RootKey::CurrentUser, "Start Menu"},
                                                    {RootKey::CurrentUser, "Programs"},
                                                    {RootKey::LocalMachine, "Common AppData"},
                                                    {RootKey::LocalMachine, "Common Desktop"},
                                                    {RootKey::LocalMachine, "Common Start Menu"},
                                                    {RootKey::LocalMachine, "Common Programs"}}) {
    std::optional<std::string> folder = ShellFolder(root, name);
    // Ends the whole test at the first missing folder, since the lines below read through the
    // optional.
    ASSERT_TRUE(folder) << name;
    EXPECT_TRUE(IsFolder(*folder)) << *folder;
    // Callers add the separator themselves, as the Quick Launch test does with a text that begins
    // with one.
    EXPECT_NE(folder->back(), '\\') << *folder;
    // For "C:\Users" the two characters from index 1 are ":\", so the path must start with a drive
    // letter and not be a network path.
    EXPECT_EQ(folder->substr(1, 2), ":\\") << *folder;
  }
  EXPECT_EQ(ShellFolder(RootKey::CurrentUser, "Common AppData"), std::nullopt);  // other hive
  EXPECT_EQ(ShellFolder(RootKey::CurrentUser, "No Such Folder"), std::nullopt);
  // ClassesRoot is answered like LocalMachine. The loop has already shown that the machine's
  // answer is a real folder, so this does not just compare two empty results.
  EXPECT_EQ(ShellFolder(RootKey::ClassesRoot, "Common AppData"),
            ShellFolder(RootKey::LocalMachine, "Common AppData"));
}

TEST(Win32SpecialFolders, QuickLaunchOfBothScopesIsMade) {
  const std::string quickLaunch = "\\Microsoft\\Internet Explorer\\Quick Launch";
  // The test makes nothing itself: the folder must be there once ShellFolder has answered. A
  // missing answer makes value() throw, which fails the test.
  EXPECT_TRUE(IsFolder(ShellFolder(RootKey::CurrentUser, "AppData").value() + quickLaunch));
  EXPECT_TRUE(IsFolder(ShellFolder(RootKey::LocalMachine, "Common AppData").value() + quickLaunch));
}

TEST(Win32SpecialFolders, TheTemporaryFolderAndTheLogin) {
  // Called without arguments and giving narrow text, so this is not the Windows function of that
  // name. Unlike ShellFolder, its path ends with a backslash, and a file name can follow directly.
  const std::string temp = GetTempPathW();
  EXPECT_EQ(temp.back(), '\\');
  EXPECT_TRUE(IsFolder(temp));
  EXPECT_FALSE(LoginName().empty());
}

}  // namespace
}  // namespace kestrova::platform
