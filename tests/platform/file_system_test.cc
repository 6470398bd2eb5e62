// The file and folder jobs the layers above the platform hand to it.
#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <string>

#include "platform/service_stop.h"
#include "platform/utf8.h"
#include "support/host_files.h"
#include "support/temporary_folder.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadHostFile;
using testing_support::TemporaryFolder;

class FileSystemTest : public ::testing::Test {
 protected:
  // Writes a file below the test's folder and returns its path. The name may contain subfolders,
  // but they must already exist. A failed write is reported without stopping the test, and the
  // path is returned all the same.
  fs::path Write(const std::string& name, const std::string& bytes) {
    std::error_code error;
    EXPECT_TRUE(WriteWholeFile(folder_.Path() / name, bytes, error)) << error.message();
    return folder_.Path() / name;
  }
  // The framework builds a new fixture for every test, so each one starts with its own folder.
  TemporaryFolder folder_{"kv-file-system-"};
};

TEST_F(FileSystemTest, WholeFilesAndTheirTailsAreWrittenAndRead) {
  const fs::path file = Write("a.txt", "jeden\ndwa\n");
  EXPECT_EQ(ReadHostFile(file), "jeden\ndwa\n");
  Write("a.txt", "x");
  EXPECT_EQ(ReadWholeFile(file), "x") << "a second write empties the file first";
  Write("a.txt", "jeden\ndwa\n");
  EXPECT_EQ(FileSize(file), 10u);
  // Offset 6 is just past "jeden" and its line end, so the tail is the second line. The whole file
  // is 6 + 4 = 10 bytes.
  EXPECT_EQ(ReadFileFrom(file, 6), "dwa\n");
  // An offset at or past the end gives an empty text, which callers can tell apart from the
  // nullopt of a missing file.
  EXPECT_EQ(ReadFileFrom(file, 10), "");
  EXPECT_EQ(ReadFileFrom(file, 99), "");
  EXPECT_EQ(ReadFileFrom(folder_.Path() / "missing", 0), std::nullopt);
  EXPECT_EQ(FileSize(folder_.Path() / "missing"), std::nullopt);
  std::error_code error;
  EXPECT_FALSE(WriteWholeFile(folder_.Path() / "no" / "such", "x", error));
  EXPECT_TRUE(error);
}

TEST_F(FileSystemTest, FoldersAreMadeWholeOrTheReasonIsGiven) {
  const fs::path deep = folder_.Path() / "a" / "b" / "c";
  // EnsureOneDirectory makes only the last folder of the path, whereas EnsureDirectory makes the
  // missing parents too.
  EXPECT_FALSE(EnsureOneDirectory(deep)) << "its parent is missing";
  EXPECT_TRUE(EnsureDirectory(deep));
  EXPECT_TRUE(IsDirectory(deep));
  EXPECT_TRUE(EnsureDirectory(deep)) << "a folder that is there is fine";
  EXPECT_TRUE(EnsureOneDirectory(deep / "d"));
  EXPECT_TRUE(EnsureOneDirectory(deep / "d"));

  const fs::path file = Write("plik", "x");
  std::error_code error;
  // A plain file already holding the name is an error, and it must survive the attempt.
  EXPECT_FALSE(EnsureDirectory(file, error));
  EXPECT_TRUE(error);
  EXPECT_FALSE(EnsureOneDirectory(file));
  EXPECT_TRUE(IsRegularFile(file));
  EXPECT_FALSE(IsDirectory(file));
}

TEST_F(FileSystemTest, RemoveFileOrLinkTakesAFileOrALinkButNeverAFolderOrWhatALinkNames) {
  const fs::path target = Write("target", "kept");
  const fs::path link = folder_.Path() / "link";
  fs::create_symlink(target, link);
  const fs::path readOnly = Write("read-only", "x");
  // On Unix, removing a name needs write permission on its folder and not on the file, so a
  // read-only file goes as well.
  fs::permissions(readOnly, fs::perms::owner_read);
  const fs::path folder = folder_.Path() / "folder";
  fs::create_directory(folder);

  EXPECT_TRUE(RemoveFileOrLink(link));
  // symlink_status looks at the link itself; a call that follows links would report on the target
  // instead.
  EXPECT_FALSE(fs::is_symlink(fs::symlink_status(link)));
  EXPECT_EQ(ReadHostFile(target), "kept");
  EXPECT_TRUE(RemoveFileOrLink(readOnly));
  EXPECT_FALSE(fs::exists(readOnly));
  // True here does not mean that the name is gone: a folder counts as success although it stays,
  // and so does a missing name.
  EXPECT_TRUE(RemoveFileOrLink(folder));
  EXPECT_TRUE(fs::is_directory(folder)) << "a folder is left as it is";
  EXPECT_TRUE(RemoveFileOrLink(folder_.Path() / "missing"));
}

TEST_F(FileSystemTest, RemoveTreeEmptiesLockedFoldersAndNeverFollowsALink) {
  const fs::path outside = folder_.Path() / "outside";
  fs::create_directory(outside);
  Write("outside/kept", "x");
  const fs::path tree = folder_.Path() / "tree";
  fs::create_directories(tree / "locked" / "inner");
  Write("tree/locked/inner/f", "x");
  fs::create_directory_symlink(outside, tree / "link");
  // Set last, because without write permission nothing more could be created in this folder. For
  // an ordinary user it also blocks removing "inner", so RemoveTree has to open the folder up
  // first.
  fs::permissions(tree / "locked", fs::perms::owner_read | fs::perms::owner_exec);

  // The two entries are "locked" and "link"; what lies deeper is not counted.
  EXPECT_EQ(FolderEntries(tree)->size(), 2u);
  EXPECT_EQ(FolderEntries(folder_.Path() / "missing"), std::nullopt);
  std::error_code error;
  EXPECT_TRUE(RemoveTree(tree, error)) << error.message();
  EXPECT_FALSE(fs::exists(fs::symlink_status(tree)));
  EXPECT_EQ(ReadHostFile(outside / "kept"), "x");
  EXPECT_TRUE(RemoveTree(folder_.Path() / "missing", error));
}

TEST(ServiceStopTest, TheStopControlSetsTheFlagInsteadOfEndingTheProgram) {
  // The flag is shared by both signals, so it is cleared before each raise; otherwise the second
  // check could pass on what the first signal left.
  std::atomic<bool>& stop = FlagOnStopControl();
  stop = false;
  // In a single thread raise returns only after the handler has run, so the flag can be read
  // without waiting.
  ASSERT_EQ(::raise(SIGTERM), 0);
  EXPECT_TRUE(stop);
  stop = false;
  ASSERT_EQ(::raise(SIGINT), 0);
  EXPECT_TRUE(stop);
  ::signal(SIGTERM, SIG_DFL);
  ::signal(SIGINT, SIG_DFL);
}

TEST(Utf16Test, TextGoesToUtf16AndBackWithItsOwnReplacementForBrokenBytes) {
  // The last character lies outside the basic plane and takes two UTF-16 units, so the surrogate
  // pair is covered in both directions.
  const std::string text = "Zażółć €𝄞";
  const std::u16string units = Utf8ToUtf16(text, u'?');
  EXPECT_EQ(units, u"Zażółć €𝄞");
  EXPECT_EQ(Utf16ToUtf8(units), text);
  // 0x80 is a continuation byte with no lead byte, and 0xC4 in the next check is a lead byte cut
  // off by the end of the text. Each gives exactly one replacement.
  EXPECT_EQ(Utf8ToUtf16("a\x80z", u'?'), u"a?z");
  EXPECT_EQ(Utf8ToUtf16("a\xC4", u'\uFFFD'), u"a\uFFFD");
  EXPECT_EQ(Utf16ToUtf8(u"\xD834"), "\xED\xA0\xB4") << "a lone surrogate is kept as it is";
}

}  // namespace
}  // namespace kestrova::platform
