/*
 * Drives Windows-style attributes, listing and deletion through Windows paths and checks the
 * effect on the host files behind them. ScratchMachine turns each Windows path into a host path,
 * so a test can prepare or inspect the same entry from both sides. Read-only is kept in the file's
 * permissions, and the other settable flags as hexadecimal text in an extended attribute. The
 * directory and link flags come from the entry itself.
 */
#include "platform/file_attributes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <fstream>
#include <map>

#include "support/scratch_machine.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ScratchMachine;

class FileAttributesTest : public ::testing::Test {
 protected:
  // Makes the parent folders too, so a test can name a deep path on a fresh machine.
  void Touch(const std::string& windowsPath) {
    fs::path host = machine_.Host(windowsPath);
    fs::create_directories(host.parent_path());
    std::ofstream(host) << "x";
  }
  std::string StoredText(const std::string& windowsPath) {
    char buffer[64] = {};
    ssize_t size =
        lgetxattr(machine_.Host(windowsPath).c_str(), "user.DOSATTRIB", buffer, sizeof(buffer));
    return size < 0 ? "<none>" : std::string(buffer, static_cast<size_t>(size));
  }
  mode_t Mode(const std::string& windowsPath) {
    struct stat st {};
    lstat(machine_.Host(windowsPath).c_str(), &st);
    return st.st_mode;
  }

  ScratchMachine machine_;
};

TEST_F(FileAttributesTest, FileFlagsRoundTripWithReadOnlyInThePermissions) {
  // Read-only (0x01) never reaches the stored text: 0x27 is stored as 0x26 and the owner's write
  // permission is taken away. Reading puts the two together again as 0x27.
  struct Case {
    uint32_t set;
    const char* stored;  // the Samba text kept in user.DOSATTRIB
    bool writable;
  } cases[] = {
      {0x00, "0x0", true},          {kAttrReadOnly, "0x0", false},
      {kAttrHidden, "0x2", true},   {kAttrSystem, "0x4", true},
      {kAttrArchive, "0x20", true}, {kAttrHidden | kAttrArchive, "0x22", true},
      {0x27, "0x26", false},
  };
  // One file serves all cases, so each call must also undo the one before: kAttrHidden has to make
  // the file writable again after kAttrReadOnly.
  Touch("C:\\Dane\\plik.txt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    ASSERT_TRUE(SetFileAttr("C:\\Dane\\plik.txt", c.set));
    // Read back with other letter case and slashes, which must lead to the same file.
    EXPECT_EQ(GetFileAttr("c:/dane/PLIK.TXT"), c.set);
    EXPECT_EQ(StoredText("C:\\Dane\\plik.txt"), c.stored);
    EXPECT_EQ((Mode("C:\\Dane\\plik.txt") & S_IWUSR) != 0, c.writable);
  }
}

TEST_F(FileAttributesTest, FreshEntriesMissingEntriesAndFolders) {
  Touch("C:\\Dane\\nowy.txt");
  EXPECT_EQ(GetFileAttr("C:\\Dane\\nowy.txt"), kAttrArchive);  // as a new file on Windows
  EXPECT_EQ(GetFileAttr("C:\\Dane"), kAttrDirectory);
  EXPECT_EQ(GetFileAttr("C:\\Dane\\brak.txt"), std::nullopt);
  EXPECT_FALSE(SetFileAttr("C:\\Dane\\brak.txt", kAttrArchive));

  // The directory flag belongs to the entry; a read-only folder stays writable.
  ASSERT_TRUE(SetFileAttr("C:\\Dane", kAttrReadOnly | kAttrHidden));
  EXPECT_EQ(GetFileAttr("C:\\Dane"), kAttrDirectory | kAttrReadOnly | kAttrHidden);
  EXPECT_NE(Mode("C:\\Dane") & S_IWUSR, 0u);
  // Setting replaces the whole set: read-only and hidden go, while the directory flag stays
  // although it was not passed.
  ASSERT_TRUE(SetFileAttr("C:\\Dane", kAttrArchive));
  EXPECT_EQ(GetFileAttr("C:\\Dane"), kAttrDirectory | kAttrArchive);
}

TEST_F(FileAttributesTest, SambaTextIsReadWithOrWithoutClosingNul) {
  Touch("C:\\a.txt");
  std::string host = machine_.Host("C:\\a.txt").string();
  // The four bytes are '0', 'x', '6' and the NUL. The value 0x6 is hidden (0x2) plus system (0x4).
  ASSERT_EQ(lsetxattr(host.c_str(), "user.DOSATTRIB", "0x6\0", 4, 0), 0);
  EXPECT_EQ(GetFileAttr("C:\\a.txt"), kAttrHidden | kAttrSystem);
  // Here the four bytes are all digits of the text, with no NUL to end it, so the reader must go
  // by the length.
  ASSERT_EQ(lsetxattr(host.c_str(), "user.DOSATTRIB", "0x20", 4, 0), 0);
  EXPECT_EQ(GetFileAttr("C:\\a.txt"), kAttrArchive);
}

TEST_F(FileAttributesTest, ListingShowsHiddenEntriesAndLinksAsFiles) {
  Touch("C:\\K\\ukryty.dat");
  SetFileAttr("C:\\K\\ukryty.dat", kAttrHidden | kAttrSystem);
  fs::create_directories(machine_.Host("C:\\K\\Podkatalog"));
  fs::create_directories(machine_.Host("C:\\Inny"));
  // The link leads to a folder on purpose: a listing that followed it would report a directory.
  fs::create_directory_symlink(machine_.Host("C:\\Inny"), machine_.Host("C:\\K\\lacze"));

  auto entries = ListDirectory("C:\\K");
  ASSERT_TRUE(entries.has_value());
  std::map<std::string, uint32_t> byName;
  for (const auto& e : *entries) byName[e.name] = e.attributes;
  EXPECT_EQ(byName.size(), 3u);  // no "." or ".."
  EXPECT_EQ(byName["ukryty.dat"], kAttrHidden | kAttrSystem);
  EXPECT_EQ(byName["Podkatalog"], kAttrDirectory);
  EXPECT_EQ(byName["lacze"] & kAttrDirectory, 0u);
  EXPECT_NE(byName["lacze"] & kAttrReparsePoint, 0u);
  EXPECT_FALSE(ListDirectory("C:\\Brak").has_value());
}

TEST_F(FileAttributesTest, DeletionsBehaveAsOnWindows) {
  Touch("C:\\K\\tylko.txt");
  SetFileAttr("C:\\K\\tylko.txt", kAttrReadOnly);
  EXPECT_FALSE(DeleteFileW("C:\\K\\tylko.txt"));  // read-only is refused
  EXPECT_TRUE(FileExists("C:\\K\\tylko.txt"));
  EXPECT_FALSE(DeleteFileW("C:\\K"));  // a folder is no file
  EXPECT_FALSE(RemoveDir("C:\\K"));    // not empty
  // Clearing the attributes gives the write permission back, without which the deletion below
  // would be refused again.
  SetFileAttr("C:\\K\\tylko.txt", 0);
  EXPECT_TRUE(DeleteFileW("C:\\K\\tylko.txt"));
  EXPECT_FALSE(FileExists("C:\\K\\tylko.txt"));
  // Succeeds now only because the folder's single file is gone.
  EXPECT_TRUE(RemoveDir("C:\\K"));
  EXPECT_FALSE(DirectoryExists("C:\\K"));

  // Deleting a link leaves what it points to.
  Touch("C:\\cel.txt");
  fs::create_symlink(machine_.Host("C:\\cel.txt"), machine_.Host("C:\\lacze.txt"));
  EXPECT_TRUE(DeleteFileW("C:\\lacze.txt"));
  EXPECT_TRUE(FileExists("C:\\cel.txt"));

  EXPECT_TRUE(CreateDir("C:\\Nowy"));
  EXPECT_TRUE(DirectoryExists("c:\\nowy"));
  EXPECT_FALSE(CreateDir("C:\\Brak\\Nowy"));  // the parent must exist
}

}  // namespace
}  // namespace kestrova::platform
