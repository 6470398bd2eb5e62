// The safe replacement of a file: whole old or whole new, never through a
// planted link, nothing left beside the target, stale leftovers of dead
// writers cleared.
#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/scratch_machine.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadHostFile;
using testing_support::WriteHostFile;

// Gives each test a fresh folder of its own, so that OthersThan can tell exactly what a
// replacement left beside its target.
class ReplaceFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X characters in place, so it needs a writable
    // string, and pattern holds the real path afterwards.
    std::string pattern = (fs::temp_directory_path() / "kv-replace-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // The overloads taking an error code keep the cleanup from throwing. The owner's rights are
    // added back first, because remove_all cannot empty a folder it may not list or write.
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
  // No mode is passed, so the 0640 checked below can come just from the file being replaced.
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
  // For a new file, expected is asked without the bits of mask: 0666 less 022 gives 0644, and 0777
  // less 022 gives 0755. For a replaced file it equals existing. The 0660 of kept.reg would shrink
  // to 0640 if the mask were applied, and the 0644 of open.reg to 0600.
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
      // chmod ignores the creation mask, so the old file has exactly the listed mode.
      ASSERT_EQ(::chmod(target.c_str(), static_cast<mode_t>(c.existing)), 0);
    }
    // The mask belongs to the whole process. It is put back before the ASSERT below, which returns
    // on failure and would otherwise leave the changed mask to later tests.
    const mode_t saved = ::umask(c.mask);
    std::error_code error;
    const bool replaced = ReplaceFileWith(target, "new", error, c.asked);
    ::umask(saved);
    ASSERT_TRUE(replaced) << error.message();
    struct stat st;
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    // The wider 07777 also catches stray set-user-ID, set-group-ID and sticky bits.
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

// A program that ends right after replacing a large file leaves the old
// file's removal to a child of its own: the old file still loses its second
// name, nothing stays beside the target, and the program's output pipe is
// not held by that child (the pipe ends when the program does).
TEST_F(ReplaceFileTest, AProgramEndingAfterALargeReplacementLeavesNothingBeside) {
  fs::path target = dir_ / "data.db";
  WriteHostFile(target, std::string(12 << 20, 'o'));
  const std::string fresh(9 << 20, 'n');
  int output[2];
  ASSERT_EQ(::pipe(output), 0);
  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    ::close(output[0]);
    ::dup2(output[1], STDOUT_FILENO);
    std::error_code error;
    const bool replaced = ReplaceFileWith(target, fresh, error);
    std::exit(replaced ? 0 : 1);  // the program's end, with its static destructors
  }
  ::close(output[1]);
  char byte;
  EXPECT_EQ(::read(output[0], &byte, 1), 0);  // the end of the pipe: no writer left
  ::close(output[0]);
  int status = 0;
  ASSERT_EQ(waitpid(program, &status, 0), program);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(ReadHostFile(target) == fresh);
  for (int i = 0; i < 500 && !OthersThan("data.db").empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(OthersThan("data.db").empty());
}

TEST_F(ReplaceFileTest, UncommittedReplacementLeavesTheOldFile) {
  fs::path target = dir_ / "data.db";
  WriteHostFile(target, "old");
  {
    // Lives in an inner block so that its destructor, which must remove the temporary file, has
    // run before the checks below. Nothing commits it.
    ReplacementFile replacement;
    std::error_code error;
    ASSERT_TRUE(replacement.Begin(target, HostFile::kDefaultMode, error)) << error.message();
    EXPECT_TRUE(fs::exists(replacement.TemporaryPath()));
    // The temporary file must share the target's folder: a rename replaces a file in one step just
    // within one file system.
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
    // The += on a path appends text without a separator, so the links become siblings such as
    // data.db.tmp-4711-1 for process 4711.
    fs::path planted = target;
    planted += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(n);
    fs::create_symlink(victim, planted);
  }
  fs::create_symlink(victim, dir_ / "data.db.new");
  std::error_code error;
  // With 300 candidate names taken, the call must still succeed. Writing through a link would
  // change victim, and renaming a link into place would make target a symlink; the checks below
  // rule out both.
  ASSERT_TRUE(ReplaceFileWith(target, "quotes", error)) << error.message();
  EXPECT_EQ(ReadHostFile(victim), "precious");
  EXPECT_FALSE(fs::is_symlink(target));
  EXPECT_EQ(ReadHostFile(target), "quotes");
}

TEST_F(ReplaceFileTest, StaleTemporariesOfDeadWritersGoAndLiveOnesStay) {
  fs::path target = dir_ / "user.reg";
  pid_t dead = fork();
  // _exit ends the child without running the exit handlers or flushing the buffers it copied from
  // the test program.
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  // Reaping matters: until then the ended child remains as a zombie and its process id still
  // counts as existing.
  waitpid(dead, nullptr, 0);
  pid_t alive = fork();
  if (alive == 0) {
    // Keeps this child alive, and its id in use, until the SIGKILL at the end of the test.
    pause();
    _exit(0);
  }
  std::string deadName = "user.reg.tmp-" + std::to_string(dead) + "-7";
  std::string liveName = "user.reg.tmp-" + std::to_string(alive) + "-3";
  WriteHostFile(dir_ / deadName, "left by a killed writer");
  WriteHostFile(dir_ / liveName, "being written");
  // This name has no number where the process id belongs, so the cleanup must leave it alone.
  WriteHostFile(dir_ / "user.reg.tmp-notapid", "not ours");
  std::error_code error;
  // An EXPECT, so that a failure still reaches the kill and waitpid below and leaves no child
  // behind.
  EXPECT_TRUE(ReplaceFileWith(target, "x", error)) << error.message();
  EXPECT_FALSE(fs::exists(dir_ / deadName));
  EXPECT_TRUE(fs::exists(dir_ / liveName));
  EXPECT_TRUE(fs::exists(dir_ / "user.reg.tmp-notapid"));
  kill(alive, SIGKILL);
  waitpid(alive, nullptr, 0);
}

// A child that starts a replacement of TARGET, tells its temporary file's
// name through a pipe and then either holds it (pausing until killed) or
// dies at once leaving the file behind, as a writer killed mid-write does.
struct ChildWriter {
  pid_t pid = -1;
  fs::path temporary;
};
ChildWriter StartChildWriter(const fs::path& target, bool hold) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  pid_t child = fork();
  if (child == 0) {
    ::close(fds[0]);
    ReplacementFile replacement;
    std::error_code error;
    if (!replacement.Begin(target, HostFile::kDefaultMode, error)) _exit(1);
    const std::string name = replacement.TemporaryPath().string() + "\n";
    if (::write(fds[1], name.data(), name.size()) != static_cast<ssize_t>(name.size())) _exit(1);
    if (hold) pause();
    _exit(0);  // no destructor: the file stays, as after a kill
  }
  ::close(fds[1]);
  std::string name;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') name += c;
  ::close(fds[0]);
  if (!hold) waitpid(child, nullptr, 0);
  return {child, name};
}

// The id in a temporary file's name is given to another process once its
// writer died: the file left behind still goes, whatever now runs with that
// id (here: process 1, and a live child that has nothing to do with it).
TEST_F(ReplaceFileTest, ALeftoverGoesWhenItsWritersIdNowBelongsToAnotherProcess) {
  const fs::path target = dir_ / "installdir.txt";
  pid_t other = fork();
  if (other == 0) {
    pause();
    _exit(0);
  }
  ASSERT_GT(other, 0);
  for (pid_t reusedBy : {pid_t{1}, other}) {
    SCOPED_TRACE(reusedBy);
    ChildWriter killed = StartChildWriter(target, /*hold=*/false);
    ASSERT_FALSE(killed.temporary.empty());
    ASSERT_TRUE(fs::exists(killed.temporary));
    // The same file under the name it would have, had the dead writer's id
    // been given to REUSED_BY.
    std::string name = killed.temporary.filename().string();
    const std::string id = std::to_string(killed.pid);
    const size_t at = name.find(".tmp-" + id + "-");
    ASSERT_NE(at, std::string::npos) << name;
    name.replace(at + 5, id.size(), std::to_string(reusedBy));
    ASSERT_TRUE(IsReplacementName(name, "installdir.txt")) << name;
    fs::rename(killed.temporary, dir_ / name);
    std::error_code error;
    ASSERT_TRUE(ReplaceFileWith(target, "C:\\Kestrova", error)) << error.message();
    EXPECT_FALSE(fs::exists(dir_ / name)) << name;
    EXPECT_TRUE(OthersThan("installdir.txt").empty());
  }
  kill(other, SIGKILL);
  waitpid(other, nullptr, 0);
}

// A live writer's file stays while another writer of the same target
// begins and commits: one in another process, one in this process; both
// then commit their own content.
TEST_F(ReplaceFileTest, ALiveWritersFileStaysWhileAnotherReplacesTheTarget) {
  const fs::path target = dir_ / "machine.reg";
  ChildWriter holder = StartChildWriter(target, /*hold=*/true);
  ASSERT_FALSE(holder.temporary.empty());
  ReplacementFile same;
  std::error_code error;
  ASSERT_TRUE(same.Begin(target, HostFile::kDefaultMode, error)) << error.message();
  ASSERT_TRUE(same.File().WriteAll("second", 6, error)) << error.message();
  ASSERT_TRUE(ReplaceFileWith(target, "first", error)) << error.message();
  EXPECT_TRUE(fs::exists(holder.temporary));
  EXPECT_TRUE(fs::exists(same.TemporaryPath()));
  EXPECT_EQ(ReadHostFile(target), "first");
  ASSERT_TRUE(same.Commit(error)) << error.message();
  EXPECT_EQ(ReadHostFile(target), "second");
  kill(holder.pid, SIGKILL);
  waitpid(holder.pid, nullptr, 0);
  // Its writer gone, the child's file goes with the next replacement.
  ASSERT_TRUE(ReplaceFileWith(target, "third", error)) << error.message();
  EXPECT_FALSE(fs::exists(holder.temporary));
  EXPECT_TRUE(OthersThan("machine.reg").empty());
}

// Files of earlier versions of the product's programs carry no lock: one
// whose writer's id runs is kept, one whose id is free goes.
TEST_F(ReplaceFileTest, AnEarlierVersionsFileIsKeptWhileItsWritersIdRuns) {
  const fs::path target = dir_ / "user.reg";
  pid_t dead = fork();
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  waitpid(dead, nullptr, 0);
  const std::string live = "user.reg.tmp-1-5";
  const std::string own = "user.reg.tmp-" + std::to_string(::getpid()) + "-900000";
  const std::string gone = "user.reg.tmp-" + std::to_string(dead) + "-5";
  for (const std::string& name : {live, own, gone}) WriteHostFile(dir_ / name, "old writer");
  std::error_code error;
  ASSERT_TRUE(ReplaceFileWith(target, "x", error)) << error.message();
  EXPECT_TRUE(fs::exists(dir_ / live));
  EXPECT_TRUE(fs::exists(dir_ / own));
  EXPECT_FALSE(fs::exists(dir_ / gone));
}

// Removers running all the time beside writers of the same target (another
// process and a thread of this one): whatever moment a remover finds a
// writer's new file in, every replacement commits whole.
TEST_F(ReplaceFileTest, RemoversBesideWritersNeverLoseAReplacement) {
  const fs::path target = dir_ / "portfele.db";
  pid_t remover = fork();
  if (remover == 0) {
    for (;;) RemoveStaleReplacements(target);
  }
  ASSERT_GT(remover, 0);
  std::atomic<bool> done{false};
  std::thread inProcess([&] {
    while (!done) RemoveStaleReplacements(target);
  });
  std::atomic<int> failures{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < 3; ++w) {
    writers.emplace_back([&, w] {
      const std::string content(100 + w, static_cast<char>('a' + w));
      for (int i = 0; i < 1500; ++i) {
        std::error_code error;
        ReplacementFile replacement;
        if (!replacement.Begin(target, HostFile::kDefaultMode, error) ||
            !replacement.File().WriteAll(content.data(), content.size(), error) ||
            !fs::exists(replacement.TemporaryPath()) || !replacement.Commit(error)) {
          ++failures;
        }
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  done = true;
  inProcess.join();
  kill(remover, SIGKILL);
  waitpid(remover, nullptr, 0);
  EXPECT_EQ(failures.load(), 0);
  const std::string last = ReadHostFile(target);
  EXPECT_TRUE(last.size() >= 100 && last.size() <= 102 &&
              last == std::string(last.size(), last[0]));
  EXPECT_TRUE(OthersThan("portfele.db").empty());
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
  // The failed rename must take its temporary file with it, and the first attempt must not have
  // created the folder missing.
  EXPECT_EQ(OthersThan("folder").size(), 0u);
}

TEST(ReplacementNameTest, TellsTemporaryNamesOfATarget) {
  EXPECT_TRUE(IsReplacementName("data.db.tmp-123-4", "data.db"));
  EXPECT_TRUE(IsReplacementName("data.db.tmp-123-L4", "data.db"));
  EXPECT_FALSE(IsReplacementName("data.db.tmp-123-L", "data.db"));
  EXPECT_FALSE(IsReplacementName("data.db.tmp-123-L4a", "data.db"));
  EXPECT_FALSE(IsReplacementName("data.db.tmp-L123-4", "data.db"));
  EXPECT_FALSE(IsReplacementName("data.db.tmp-123-", "data.db"));
  EXPECT_FALSE(IsReplacementName("data.db.tmp--4", "data.db"));
  EXPECT_FALSE(IsReplacementName("data.db.tmp-12a-4", "data.db"));
  EXPECT_FALSE(IsReplacementName("other.db.tmp-123-4", "data.db"));
  EXPECT_FALSE(IsReplacementName("data.db", "data.db"));
}

}  // namespace
}  // namespace kestrova::platform
