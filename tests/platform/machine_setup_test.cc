// A new machine root is set up like a fresh Windows machine; special folders
// and the temporary directory are read from it.
#include "platform/emulated/machine_setup.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/emulated/hive_registry.h"
#include "platform/facilities.h"
#include "platform/machine.h"
#include "platform/real_facilities.h"
#include "platform/special_folders.h"
#include "support/fakes/memory_registry.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;

// This is the key Shell Folders, not the separate key User Shell Folders that Windows also has.
constexpr const char* kUserShellFolders =
    "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";

// Gives each test an empty root of its own and makes it the current machine, because ShellFolder
// and GetTempPathW take no machine and work on the current one. The earlier root is put back
// before the folder is deleted, so the current machine never points at a removed root.
class MachineSetupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters, so the pattern is a writable array
    // and root_ is taken from it only after the call.
    char pattern[] = "/tmp/kv_machine_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    oldRoot_ = Machine::UseRoot(root_);
  }
  void TearDown() override {
    Machine::UseRoot(oldRoot_);
    fs::remove_all(root_);
  }
  // Takes a Windows path, with or without a trailing backslash, and looks for the host directory
  // it maps to.
  bool FolderExists(const std::string& windowsPath) const {
    return fs::is_directory(Machine(root_).HostPath(windowsPath));
  }

  fs::path root_;
  fs::path oldRoot_;
};

TEST_F(MachineSetupTest, NewRootLooksLikeAFreshWindowsMachine) {
  auto registry = MakeMachineRegistry(Machine(root_));
  ASSERT_TRUE(registry);
  // Nothing is touched until the registry is used.
  EXPECT_FALSE(fs::exists(root_ / "registry"));
  EXPECT_FALSE(fs::exists(root_ / "drive_c"));
  // Each row is checked twice, as text in the registry and as a directory on the drive, since
  // set-up has to provide both the value and the folder it names.
  const struct {
    RootKey root;
    const char* key;
    const char* name;
    const char* value;
  } expected[] = {
      {RootKey::LocalMachine, kCurrentVersionKey, "ProgramFilesDir", "C:\\Program Files"},
      {RootKey::LocalMachine, kShellFoldersKey, "Common Desktop", "C:\\Users\\Public\\Desktop"},
      {RootKey::LocalMachine, kShellFoldersKey, "Common AppData", "C:\\ProgramData"},
      {RootKey::LocalMachine, kShellFoldersKey, "Common Start Menu",
       "C:\\ProgramData\\Microsoft\\Windows\\Start Menu"},
      {RootKey::LocalMachine, kShellFoldersKey, "Common Programs",
       "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
      {RootKey::CurrentUser, kShellFoldersKey, "Desktop", "C:\\Users\\tester\\Desktop"},
      {RootKey::CurrentUser, kShellFoldersKey, "AppData", "C:\\Users\\tester\\AppData\\Roaming"},
      {RootKey::CurrentUser, kShellFoldersKey, "Start Menu",
       "C:\\Users\\tester\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
      {RootKey::CurrentUser, kShellFoldersKey, "Programs",
       "C:\\Users\\tester\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
  };
  // The login of this process decides the profile; compare with it.
  const std::string login = LoginName();
  // The first read here is also the first use of the registry and brings the root into being, so
  // the folder checks have to follow it.
  for (const auto& e : expected) {
    std::string value = e.value;
    // With the login anna, C:\Users\tester\Desktop becomes C:\Users\anna\Desktop; 6 is the length
    // of "tester". Machine-wide rows do not contain the word and stay as they are.
    if (auto at = value.find("tester"); at != std::string::npos) value.replace(at, 6, login);
    EXPECT_EQ(ReadString(*registry, e.root, e.key, e.name), value) << e.name;
    EXPECT_TRUE(FolderExists(value)) << value;
  }
  // The value has to be present and 0; a missing value would fail the comparison.
  EXPECT_EQ(registry->ReadValue(RootKey::CurrentUser, kInternetSettingsKey, "ProxyEnable"),
            RegistryValue::Dword(0));
  const std::string profile = "C:\\Users\\" + login;
  EXPECT_TRUE(FolderExists(profile));
  // No row of the table names these folders, so they are checked by path alone.
  EXPECT_TRUE(FolderExists(profile + "\\AppData\\Local\\Temp"));
  EXPECT_TRUE(
      FolderExists(profile + "\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch"));
  EXPECT_TRUE(FolderExists("C:\\ProgramData\\Microsoft\\Internet Explorer\\Quick Launch"));
  EXPECT_TRUE(fs::exists(root_ / "registry" / "machine.reg"));
  EXPECT_TRUE(fs::exists(root_ / "registry" / "user.reg"));
  // The user's hive spells its top key as Windows does.
  EXPECT_EQ(registry->SubkeyNames(RootKey::CurrentUser, ""), std::vector<std::string>{"Software"});
}

TEST_F(MachineSetupTest, OnlyWhatIsMissingIsAdded) {
  // This registry records its changes, which is how the second half of the test tells a value left
  // alone from one written again with the same content.
  MemoryRegistry registry;
  registry.Set(RootKey::CurrentUser, kUserShellFolders, "Desktop", "D:\\Pulpit");
  registry.WriteValue(RootKey::CurrentUser, kInternetSettingsKey, "ProxyEnable",
                      RegistryValue::Dword(1));
  // A fixed login keeps the expected paths independent of the account that runs the test.
  SetUpMachine(Machine(root_), registry, "jan");

  EXPECT_EQ(ReadString(registry, RootKey::CurrentUser, kUserShellFolders, "Desktop"), "D:\\Pulpit");
  EXPECT_EQ(registry.ReadValue(RootKey::CurrentUser, kInternetSettingsKey, "ProxyEnable"),
            RegistryValue::Dword(1));
  EXPECT_TRUE(FolderExists("D:\\Pulpit"));  // the folder the value names
  // The default folder is not made beside the one the user chose.
  EXPECT_FALSE(FolderExists("C:\\Users\\jan\\Desktop"));
  EXPECT_EQ(ReadString(registry, RootKey::CurrentUser, kUserShellFolders, "AppData"),
            "C:\\Users\\jan\\AppData\\Roaming");

  // A value removed later comes back; a second set-up of a complete machine
  // changes nothing.
  registry.DeleteValue(RootKey::LocalMachine, kShellFoldersKey, "Common AppData");
  // Clears the record after the deletion, so that only what set-up writes is counted: one change,
  // the value that was missing.
  registry.ClearChanges();
  SetUpMachine(Machine(root_), registry, "jan");
  auto changes = registry.Changes();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].name, "Common AppData");
  registry.ClearChanges();
  SetUpMachine(Machine(root_), registry, "jan");
  EXPECT_TRUE(registry.Changes().empty());
}

TEST_F(MachineSetupTest, HiveWithoutWriteAccessIsLeftAlone) {
  MemoryRegistry registry;
  registry.SetWritable(RootKey::LocalMachine, false);
  // A hive closed to writing is no error and does not keep the other hive from being completed, as
  // the Desktop value below shows.
  EXPECT_NO_THROW(SetUpMachine(Machine(root_), registry, "jan"));
  EXPECT_FALSE(registry.KeyExists(RootKey::LocalMachine, kShellFoldersKey));
  EXPECT_EQ(ReadString(registry, RootKey::CurrentUser, kUserShellFolders, "Desktop"),
            "C:\\Users\\jan\\Desktop");
  for (const auto& change : registry.Changes()) EXPECT_NE(change.root, RootKey::LocalMachine);
}

TEST_F(MachineSetupTest, BrokenHiveIsReportedAndNotReplaced) {
  fs::create_directories(root_ / "registry");
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // registry first reads it.
  std::ofstream(root_ / "registry" / "machine.reg") << "garbage\n";
  auto registry = MakeMachineRegistry(Machine(root_));  // does not raise
  ASSERT_TRUE(registry);
  EXPECT_THROW(SetUpMachine(Machine(root_), *registry, "jan"), RegistryError);
  EXPECT_THROW(registry->KeyExists(RootKey::LocalMachine, "SOFTWARE"), RegistryError);
  // The file is read directly, since the registry refuses to open it; its old content must still
  // be there for someone to repair.
  std::ifstream in(root_ / "registry" / "machine.reg");
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "garbage");
}

TEST_F(MachineSetupTest, ShellFolderReadsTheHiveAndSetsUpWhatIsMissing) {
  MemoryRegistry registry;
  // ShellFolder takes no registry argument, so the test's registry is put in place of the
  // machine's own for the length of this scope.
  ScopedFacilities scoped({.registry = &registry});
  registry.Set(RootKey::LocalMachine, kShellFoldersKey, "Common AppData", "E:\\Dane\\");

  EXPECT_EQ(ShellFolder(RootKey::LocalMachine, "Common AppData"), "E:\\Dane");
  // Missing: the machine is set up and the value read again.
  EXPECT_EQ(ShellFolder(RootKey::CurrentUser, "AppData"),
            "C:\\Users\\" + LoginName() + "\\AppData\\Roaming");
  EXPECT_TRUE(FolderExists("C:\\Users\\" + LoginName() + "\\AppData\\Roaming"));
  // The set-up started by the missing AppData value has kept the value that was already there.
  EXPECT_EQ(ShellFolder(RootKey::LocalMachine, "Common AppData"), "E:\\Dane");
  // A name that set-up does not supply is still missing on the second read and gives nullopt. An
  // unreadable hive is a different case and throws, as checked below.
  EXPECT_EQ(ShellFolder(RootKey::CurrentUser, "No Such Folder"), std::nullopt);

  registry.SetBroken(RootKey::CurrentUser, true);
  EXPECT_THROW(ShellFolder(RootKey::CurrentUser, "AppData"), RegistryError);
}

TEST_F(MachineSetupTest, TemporaryDirectoryExistsAndEndsWithSeparator) {
  // Nothing has set up this root yet, so the call has to provide the folder as well as its name.
  // The trailing backslash lets a caller append a file name directly.
  std::string temp = GetTempPathW();
  EXPECT_EQ(temp, "C:\\Users\\" + LoginName() + "\\AppData\\Local\\Temp\\");
  EXPECT_TRUE(FolderExists(temp));
}

TEST(LoginNameTest, ComesFromUserElseFromTheAccount) {
  const char* saved = std::getenv("USER");
  // The text is copied before USER is changed, because the pointer from getenv may not survive
  // setenv or unsetenv. Afterwards the pointer only tells whether the variable was set.
  std::string keep = saved ? saved : "";
  ::setenv("USER", "kowalski", 1);
  EXPECT_EQ(LoginName(), "kowalski");
  ::unsetenv("USER");
  const passwd* account = ::getpwuid(::geteuid());
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(LoginName(), account->pw_name);
  // If USER was not set at the start, the unsetenv above has already restored that state.
  if (saved) ::setenv("USER", keep.c_str(), 1);
}

}  // namespace
}  // namespace kestrova::platform
