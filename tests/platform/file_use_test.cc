// How a file is used: its last write time (plain files only), and whether
// some program holds it open at the moment asked.
#include "platform/file_use.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/host_files.h"
#include "support/scratch_machine.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::ScratchMachine;

TEST(FileUseTest, AFileHeldOpenIsInUseUntilItIsClosed) {
  ScratchMachine machine;
  const fs::path file = machine.Host("C:\\Log\\a.xml");
  fs::create_directories(file.parent_path());
  testing_support::WriteHostFile(file, "a");
  testing_support::WriteHostFile(machine.Host("C:\\Log\\b.xml"), "b");
  // Opened directly, not through the platform layer, so the file has to be found by the open
  // descriptor itself.
  const int open = ::open(file.c_str(), O_RDONLY);
  ASSERT_GE(open, 0);
  const FilesInUse held = FilesInUse::Now();
  EXPECT_TRUE(held.Holds("C:\\log\\A.xml"));  // whatever the letter case asked for
  // This file exists but nobody has it open, and the next one does not exist at all; both give
  // false.
  EXPECT_FALSE(held.Holds("C:\\Log\\b.xml"));
  EXPECT_FALSE(held.Holds("C:\\Log\\brak.xml"));
  ::close(open);
  // Asks Now() again, because the earlier object was taken while the file was still open.
  EXPECT_FALSE(FilesInUse::Now().Holds("C:\\Log\\a.xml"));
}

TEST(FileUseTest, OnlyAPlainFileHasALastWriteTime) {
  ScratchMachine machine;
  const fs::path file = machine.Host("C:\\Log\\a.xml");
  fs::create_directories(file.parent_path());
  testing_support::WriteHostFile(file, "a");
  // Two days back, so that an answer built from the time of creation or of the call would miss by
  // far.
  const auto when = std::chrono::system_clock::now() - 48h;
  fs::last_write_time(file, std::chrono::file_clock::from_sys(when));
  const auto written = LastWriteTime("C:\\Log\\a.xml");
  ASSERT_TRUE(written);
  // The time passes through the file clock and the file system, so a difference of less than a
  // second is accepted.
  EXPECT_LT(std::chrono::abs(*written - when), 1s);
  // The target is the plain file that was just accepted, so the nullopt can only come from the
  // link itself not being followed.
  fs::create_symlink(file, machine.Host("C:\\Log\\link.xml"));
  EXPECT_EQ(LastWriteTime("C:\\Log\\link.xml"), std::nullopt);
  EXPECT_EQ(LastWriteTime("C:\\Log"), std::nullopt);
  EXPECT_EQ(LastWriteTime("C:\\Log\\brak.xml"), std::nullopt);
}

}  // namespace
}  // namespace kestrova::platform
