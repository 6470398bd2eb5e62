// The safe replacement of a file: whole old or whole new, never through a
// planted link, nothing left beside the target, stale leftovers of dead
// writers cleared.
#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/scratch_machine.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadHostFile;
using testing_support::WriteHostFile;

class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "kv-replace-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  // Names in the folder other than NAME.
  std::vector<std::string> OthersThan(const std::string& name) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) {
      if (entry.path().filename() != name) names.push_back(entry.path().filename().string());
    }
    return names;
  }
  fs::path dir_;
};

TEST_F(ReplaceFileTest, ReplacesWholeKeepsModeAndLeavesNothingBeside) {
  fs::path target = dir_ / "machine.reg";
  WriteHostFile(target, "old content");
  ::chmod(target.c_str(), 0640);
  std::error_code error;
  ASSERT_TRUE(ReplaceFileWith(target, "new content", error)) << error.message();
  EXPECT_EQ(ReadHostFile(target), "new content");
  struct stat st;
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_TRUE(OthersThan("machine.reg").empty());
}

// A new file takes its mode less the creation mask, as any file a program
// makes; a replaced one keeps its own mode exactly, whatever the mask.
TEST_F(ReplaceFileTest, ANewFileHonoursTheCreationMaskAndAReplacedOneKeepsItsMode) {
  struct Case {
    const char* name;
    mode_t mask;
    unsigned asked;
    int existing;  // -1: no file yet
    unsigned expected;
  } cases[] = {
      {"data.db", 022, 0666, -1, 0644},      {"install.log", 077, 0666, -1, 0600},
      {"AktKVSRV.exe", 022, 0777, -1, 0755}, {"portfele.db", 0, 0666, -1, 0666},
      {"kept.reg", 022, 0666, 0660, 0660},   {"open.reg", 077, 0666, 0644, 0644},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = dir_ / c.name;
    if (c.existing >= 0) {
      WriteHostFile(target, "old");
      ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(c.existing)), 0);
    }
    const mode_t saved = ::umask(c.mask);
    std::error_code error;
    const bool replaced = ReplaceFileWith(target, "new", error, c.asked);
    ::umask(saved);
    ASSERT_TRUE(replaced) << error.message();
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.expected);
  }
}

// A large old file (its cached pages are dropped on a second thread while
// the new one is flushed) stays whole for a reader that holds it open, and
// the target then holds exactly the new bytes.
TEST_F(ReplaceFileTest, ALargeReplacedFileStaysWholeForItsReader) {
  fs::path target = dir_ / "data.db";
  std::string old(12 << 20, '\0');
  for (size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>(i * 131 + (i >> 12));
  WriteHostFile(target, old);
  std::error_code error;
  HostFile reader = HostFile::OpenRegularForRead(target, error);
  ASSERT_TRUE(reader.IsOpen()) << error.message();
  const std::string fresh(9 << 20, 'n');
  ASSERT_TRUE(ReplaceFileWith(target, fresh, error)) << error.message();
  EXPECT_TRUE(ReadHostFile(target) == fresh);
  std::string seen(old.size(), '\0');
  ASSERT_EQ(::pread(reader.Descriptor(), seen.data(), seen.size(), 0),
            static_cast<ssize_t>(seen.size()));
  EXPECT_TRUE(seen == old);
  // The old file kept a second name across the rename; once that is
  // removed, the old file has no name left and nothing stays beside.
  WaitForSetAsideRemovals();
  struct stat st;
  ASSERT_EQ(::fstat(reader.Descriptor(), &st), 0);
  EXPECT_EQ(st.st_nlink, 0U);
  EXPECT_TRUE(OthersThan("data.db").empty());
}

TEST_F(ReplaceFileTest, UncommittedReplacementLeavesTheOldFile) {
  fs::path target = dir_ / "data.db";
  WriteHostFile(target, "old");
  {
    ReplacementFile replacement;
    std::error_code error;
    ASSERT_TRUE(replacement.Begin(target, HostFile::kDefaultMode, error)) << error.message();
    EXPECT_TRUE(fs::exists(replacement.TemporaryPath()));
    EXPECT_EQ(replacement.TemporaryPath().parent_path(), dir_);
    ASSERT_TRUE(replacement.File().WriteAll("half", 4, error));
  }
  EXPECT_EQ(ReadHostFile(target), "old");
  EXPECT_TRUE(OthersThan("data.db").empty());
}

TEST_F(ReplaceFileTest, PlantedLinksAtTemporaryNamesAreNeverFollowed) {
  fs::path target = dir_ / "data.db";
  fs::path victim = dir_ / "victim";
  WriteHostFile(victim, "precious");
  // Links at the names this process would try first.
  for (int n = 1; n <= 300; ++n) {
    fs::path planted = target;
    planted += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n);
    fs::create_symlink(victim, planted);
  }
  fs::create_symlink(victim, dir_ / "data.db.new");
  std::error_code error;
  ASSERT_TRUE(ReplaceFileWith(target, "quotes", error)) << error.message();
  EXPECT_EQ(ReadHostFile(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(ReadHostFile(target), "quotes");
}

TEST_F(ReplaceFileTest, StaleTemporariesOfDeadWritersGoAndLiveOnesStay) {
  fs::path target = dir_ / "user.reg";
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  pid_t alive = fork();
  if (alive == 0) {
    pause();
    _exit(0);
  }
  std::string deadName = "user.reg.tmp-" + std::to_string(dead) + "-7";
  std::string liveName = "user.reg.tmp-" + std::to_string(alive) + "-3";
  WriteHostFile(dir_ / deadName, "left by a killed writer");
  WriteHostFile(dir_ / liveName, "being written");
  WriteHostFile(dir_ / "user.reg.tmp-notapid", "not ours");
  std::error_code error;
  EXPECT_TRUE(ReplaceFileWith(target, "x", error)) << error.message();
  EXPECT_FALSE(fs::exists(dir_ / deadName));
  EXPECT_TRUE(fs::exists(dir_ / liveName));
  EXPECT_TRUE(fs::exists(dir_ / "user.reg.tmp-notapid"));
  kill(alive, SIGKILL);
  waitpid(alive, nullptr, 0);
}

TEST_F(ReplaceFileTest, FailuresReportAndKeepTheOldFile) {
  std::error_code error;
  // No such folder.
  EXPECT_FALSE(ReplaceFileWith(dir_ / "missing" / "x", "a", error));
  EXPECT_TRUE(error);
  // The target is a folder that holds something: the rename fails.
  fs::create_directories(dir_ / "folder" / "inside");
  EXPECT_FALSE(ReplaceFileWith(dir_ / "folder", "a", error));
  EXPECT_TRUE(error);
  EXPECT_TRUE(fs::is_directory(dir_ / "folder" / "inside"));
  EXPECT_EQ(OthersThan("folder").size(), 0u);
}

TEST(ReplacementNameTest, TellsTemporaryNamesOfATarget) {
  EXPECT_TRUE(IsReplacementName("data.db.tmp-123-4", "data.db"));
  EXPECT_FALSE(IsReplacementName("data.db.tmp-123-", "data.db"));
  EXPECT_FALSE(IsReplacementName("data.db.tmp--4", "data.db"));
  EXPECT_FALSE(IsReplacementName("data.db.tmp-12a-4", "data.db"));
  EXPECT_FALSE(IsReplacementName("other.db.tmp-123-4", "data.db"));
  EXPECT_FALSE(IsReplacementName("data.db", "data.db"));
}

}  // namespace
}  // namespace kestrova::platform
