// Files on the host: opening modes, complete writes, reporting of failures,
// and the directory of the running program.
#include "platform/host_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/run_incidents.h"
#include "support/scratch_machine.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadHostFile;
using testing_support::WriteHostFile;

class HostFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters in place, which is why the pattern is a writable
    // string and is copied to dir_ only afterwards.
    std::string pattern = (fs::temp_directory_path() / "kv-hostfile-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // Taking the error code keeps remove_all from throwing, so a failed clean-up does not fail the
    // test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(HostFileTest, WrittenBytesReadBackWhole) {
  std::string payload;
  // Since 7 is odd, the pattern runs through all 256 byte values before repeating. Zero bytes and
  // line ends are among them, so stopping at a zero or translating line ends would show.
  for (int i = 0; i < 100000; ++i) payload += static_cast<char>(i * 7);
  std::error_code error;
  {
    HostFile out = HostFile::CreateTruncate(dir_ / "a.bin", HostFile::kDefaultMode, error);
    ASSERT_TRUE(out.IsOpen()) << error.message();
    ASSERT_TRUE(out.WriteAll(payload.data(), payload.size(), error)) << error.message();
    ASSERT_TRUE(out.DataSync(error)) << error.message();
    ASSERT_TRUE(out.Close(error)) << error.message();
    EXPECT_FALSE(out.IsOpen());
  }
  HostFile in = HostFile::OpenForRead(dir_ / "a.bin", error);
  ASSERT_TRUE(in.IsOpen());
  std::string back;
  char buffer[4096];
  // Read gives nullopt on failure and 0 at the end of the file. The 100000 bytes take at least 25
  // calls: 24 full buffers make 98304, and 1696 bytes remain.
  while (auto got = in.Read(buffer, sizeof buffer, error)) {
    if (*got == 0) break;
    back.append(buffer, *got);
  }
  // Both a failure and the end of the file leave the loop, so this check tells them apart.
  EXPECT_FALSE(error);
  EXPECT_EQ(back, payload);
}

TEST_F(HostFileTest, WriteAllAtFillsPartsOfTheFileInAnyOrder) {
  std::error_code error;
  HostFile file = HostFile::CreateReadWrite(dir_ / "parts.bin", HostFile::kDefaultMode, error);
  ASSERT_TRUE(file.IsOpen()) << error.message();
  const std::string second(5000, 'b');
  const std::string first(3000, 'a');
  // The later part goes first, at bytes 4000 to 8999. The other then fills 0 to 2999, which leaves
  // a gap of 1000 bytes in a file of 9000.
  ASSERT_TRUE(WriteAllAt(file.Descriptor(), second.data(), second.size(), 4000, error))
      << error.message();
  ASSERT_TRUE(WriteAllAt(file.Descriptor(), first.data(), first.size(), 0, error))
      << error.message();
  ASSERT_TRUE(file.Close(error)) << error.message();
  // The gap between the parts reads as zero bytes.
  EXPECT_EQ(ReadHostFile(dir_ / "parts.bin"), first + std::string(1000, '\0') + second);
}

TEST_F(HostFileTest, WriteAllAtOnAFullDiskFailsWithNoSpaceAndNotesNoIncident) {
  // /dev/full is a Linux device on which every write fails for lack of space, so no real disk has
  // to be filled.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  std::error_code error;
  HostFile full = HostFile::OpenReadWrite("/dev/full", error);
  ASSERT_TRUE(full.IsOpen()) << error.message();
  const std::string data(10000, 'x');
  RunIncidents run;
  // Binds the run so that an incident could be noted. Without it the check below would pass for
  // the wrong reason.
  const ScopedRunIncidents bound(run);
  EXPECT_FALSE(WriteAllAt(full.Descriptor(), data.data(), data.size(), 0, error));
  EXPECT_EQ(error, std::errc::no_space_on_device);
  // This is where WriteAllAt differs from HostFile::WriteAll, which does note DiskFull on the same
  // device. A caller of WriteAllAt has to act on the returned error itself.
  EXPECT_FALSE(run.Happened(Incident::DiskFull));
}

TEST_F(HostFileTest, OpeningModesKeepOrEmptyTheContent) {
  struct Case {
    const char* name;
    // One signature for all modes. The openers that also take a permission mode are wrapped in
    // lambdas that fix it at 0644.
    HostFile (*open)(const fs::path&, std::error_code&);
    bool opensMissing;
    std::string contentAfter;  // of a file that held "old"
  };
  const Case cases[] = {
      {"read", &HostFile::OpenForRead, false, "old"},
      {"read-write", &HostFile::OpenReadWrite, false, "old"},
      {"open-or-create",
       [](const fs::path& p, std::error_code& e) { return HostFile::OpenOrCreate(p, 0644, e); },
       true, "old"},
      {"create-truncate",
       [](const fs::path& p, std::error_code& e) { return HostFile::CreateTruncate(p, 0644, e); },
       true, ""},
      {"create-read-write",
       [](const fs::path& p, std::error_code& e) { return HostFile::CreateReadWrite(p, 0644, e); },
       true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Named after the mode, so that no case meets a file left by another.
    const fs::path existing = dir_ / (std::string(c.name) + ".old");
    WriteHostFile(existing, "old");
    std::error_code error;
    // The temporary HostFile is destroyed at the end of this statement, before the content is read
    // back. Nothing is written, so any change comes from the opening alone.
    EXPECT_TRUE(c.open(existing, error).IsOpen()) << error.message();
    EXPECT_EQ(ReadHostFile(existing), c.contentAfter);

    const fs::path missing = dir_ / (std::string(c.name) + ".missing");
    HostFile file = c.open(missing, error);
    EXPECT_EQ(file.IsOpen(), c.opensMissing);
    // A mode that refuses a missing file must not leave an empty one behind either.
    EXPECT_EQ(fs::exists(missing), c.opensMissing);
    if (!c.opensMissing) {
      EXPECT_EQ(error, std::errc::no_such_file_or_directory);
    }
  }
}

// No way of opening a file for writing follows a symbolic link in its place:
// the open fails and the file the link points to (or, for a dangling link,
// the missing one) stays as it was.
TEST_F(HostFileTest, NoOpenForWritingFollowsALink) {
  using Opener = HostFile (*)(const fs::path&, std::error_code&);
  // Append is covered here too. Plain reading is left out, since the rule concerns opening for
  // writing.
  const std::pair<const char*, Opener> openers[] = {
      {"read-write", &HostFile::OpenReadWrite},
      {"open-or-create",
       [](const fs::path& p, std::error_code& e) { return HostFile::OpenOrCreate(p, 0644, e); }},
      {"append",
       [](const fs::path& p, std::error_code& e) { return HostFile::OpenForAppend(p, 0644, e); }},
      {"create-truncate",
       [](const fs::path& p, std::error_code& e) { return HostFile::CreateTruncate(p, 0644, e); }},
      {"create-read-write",
       [](const fs::path& p, std::error_code& e) { return HostFile::CreateReadWrite(p, 0644, e); }},
  };
  for (const auto& [name, open] : openers) {
    SCOPED_TRACE(name);
    const fs::path target = dir_ / (std::string(name) + ".target");
    const fs::path dangling = dir_ / (std::string(name) + ".nowhere");
    WriteHostFile(target, "host file");
    fs::create_symlink(target, dir_ / (std::string(name) + ".link"));
    fs::create_symlink(dangling, dir_ / (std::string(name) + ".dangling"));
    std::error_code error;
    EXPECT_FALSE(open(dir_ / (std::string(name) + ".link"), error).IsOpen());
    // This is the ELOOP error, which open reports when it is told not to follow a link in the last
    // place of the path.
    EXPECT_EQ(error, std::errc::too_many_symbolic_link_levels);
    // Creating through a dangling link would make a file at the place it names, which is why that
    // place is checked to be still missing.
    EXPECT_FALSE(open(dir_ / (std::string(name) + ".dangling"), error).IsOpen());
    // Two of the openers empty the file they open, so the refusal has to come before any
    // truncation.
    EXPECT_EQ(ReadHostFile(target), "host file");
    EXPECT_FALSE(fs::exists(dangling));
  }
}

TEST_F(HostFileTest, CreateExclusiveNeverTakesAnExistingName) {
  WriteHostFile(dir_ / "taken", "keep me");
  std::error_code error;
  // The existence check and the creation must be one step. With a separate check, another program
  // could take the name in between.
  HostFile file = HostFile::CreateExclusive(dir_ / "taken", 0600, error);
  EXPECT_FALSE(file.IsOpen());
  EXPECT_EQ(error, std::errc::file_exists);
  EXPECT_EQ(ReadHostFile(dir_ / "taken"), "keep me");

  HostFile fresh = HostFile::CreateExclusive(dir_ / "fresh", 0600, error);
  ASSERT_TRUE(fresh.IsOpen()) << error.message();
  // 0600 has no group or other bits, so the usual creation masks leave it unchanged and the exact
  // comparison holds.
  EXPECT_EQ(fs::status(dir_ / "fresh").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(HostFileTest, AFullDiskFailsTheWriteWithNoSpace) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  std::error_code error;
  HostFile full = HostFile::OpenReadWrite("/dev/full", error);
  ASSERT_TRUE(full.IsOpen()) << error.message();
  const std::string data(10000, 'x');
  RunIncidents run;
  // From here on incidents are noted in this run, which is how the test can see what WriteAll
  // reports besides its error code.
  const ScopedRunIncidents bound(run);
  EXPECT_FALSE(full.WriteAll(data.data(), data.size(), error));
  EXPECT_EQ(error, std::errc::no_space_on_device);
  // The run learns that the local disk was full, whoever wrote.
  EXPECT_TRUE(run.Happened(Incident::DiskFull));
}

// A read-only open of a data file never goes through a link and never
// waits on a pipe.
TEST_F(HostFileTest, OpenRegularForReadTakesOnlyAPlainFile) {
  WriteHostFile(dir_ / "plain", "abc");
  fs::create_symlink(dir_ / "plain", dir_ / "link");
  // Nobody opens this pipe for writing, so an ordinary blocking open for reading would hang the
  // test instead of failing it.
  ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0600), 0);
  std::error_code error;
  HostFile plain = HostFile::OpenRegularForRead(dir_ / "plain", error);
  ASSERT_TRUE(plain.IsOpen()) << error.message();
  char buffer[8];
  // Three bytes into a buffer of eight: a short read is a success and gives the count actually
  // read.
  EXPECT_EQ(plain.Read(buffer, sizeof buffer, error), 3u);
  EXPECT_FALSE(HostFile::OpenRegularForRead(dir_ / "link", error).IsOpen());
  EXPECT_FALSE(HostFile::OpenRegularForRead(dir_ / "fifo", error).IsOpen());
  EXPECT_FALSE(HostFile::OpenRegularForRead(dir_, error).IsOpen());
}

TEST_F(HostFileTest, CallsOnAClosedFileFailInsteadOfTouchingAnotherFile) {
  std::error_code error;
  HostFile file = HostFile::CreateTruncate(dir_ / "f", 0644, error);
  ASSERT_TRUE(file.Close(error));
  char byte = 'x';
  EXPECT_FALSE(file.WriteAll(&byte, 1, error));
  // The system may give a closed descriptor's number to the next file opened, so the object has to
  // forget it on Close. Later calls then fail with this error and cannot reach that other file.
  EXPECT_EQ(error, std::errc::bad_file_descriptor);
  EXPECT_FALSE(file.Read(&byte, 1, error).has_value());
  // A second Close is reported as a failure, not passed over.
  EXPECT_FALSE(file.Close(error));
}

TEST_F(HostFileTest, AMovedFileIsClosedOnceByItsNewOwner) {
  std::error_code error;
  HostFile first = HostFile::CreateTruncate(dir_ / "m", 0644, error);
  const int descriptor = first.Descriptor();
  HostFile second = std::move(first);
  // Looking at the moved-from object is deliberate: it must hold no descriptor, or its destructor
  // would close the one that second now owns.
  EXPECT_FALSE(first.IsOpen());
  EXPECT_EQ(second.Descriptor(), descriptor);
  EXPECT_TRUE(second.WriteAll("abc", 3, error));
  HostFile third;
  // Move assignment is a separate path from the move construction above, so ownership passes
  // through both before the file is closed.
  third = std::move(second);
  // Closing succeeds only if neither move has closed the descriptor already.
  EXPECT_TRUE(third.Close(error)) << "the descriptor was still open";
  EXPECT_EQ(ReadHostFile(dir_ / "m"), "abc");
}

TEST_F(HostFileTest, SetModeOverridesTheCreationMask) {
  std::error_code error;
  HostFile file = HostFile::CreateExclusive(dir_ / "mode", 0600, error);
  // The mode given at creation is narrowed by the process's mask: with a mask of 077, creating
  // with 0640 would give 0600. Setting it afterwards gives the group its read bit whatever the
  // mask is.
  ASSERT_TRUE(file.SetMode(0640, error)) << error.message();
  EXPECT_EQ(fs::status(dir_ / "mode").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  ASSERT_TRUE(file.LockExclusive(error)) << error.message();
  ASSERT_TRUE(file.Sync(error)) << error.message();
}

TEST_F(HostFileTest, SyncDirectoryAcceptsAnyFolder) {
  // Best effort: neither a missing folder nor the current one may fail.
  SyncDirectory(dir_);
  // SyncDirectory's outcome is not checked here, so for these two calls the test asks only that
  // they return without throwing or crashing.
  SyncDirectory(dir_ / "missing");
  SyncDirectory(fs::path());
  EXPECT_TRUE(fs::is_directory(dir_));
}

TEST(ExecutableDirectoryTest, IsTheFolderOfThisTestProgram) {
  auto directory = ExecutableDirectory();
  ASSERT_TRUE(directory.has_value());
  // equivalent compares the files themselves and not the spelling, so a link or a differently
  // written path to the same folder still matches.
  EXPECT_TRUE(fs::equivalent(*directory, fs::path(KESTROVA_BIN_DIR)));
}

}  // namespace
}  // namespace kestrova::platform
