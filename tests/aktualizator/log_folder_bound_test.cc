// The Log folder's bound before a round: the newest of the updater's logs
// stay (room left for the round's own), nothing older than a month, and
// whatever is not a plain log of the updater, or is held open, is never
// taken.
#include "tools/aktualizator/log_folder_bound.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "support/host_files.h"
#include "support/scratch_machine.h"

namespace kestrova::aktualizator {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::ScratchMachine;

constexpr const char* kLogFolder = "C:\\ProgramData\\Kestrova\\Log\\";

class LogFolderBoundTest : public ::testing::Test {
 protected:
  // A file of the Log folder named NAME, last written AGO before now_.
  fs::path Put(const std::string& name, std::chrono::system_clock::duration ago) {
    const fs::path file = machine_.Host(std::string(kLogFolder) + name);
    fs::create_directories(file.parent_path());
    testing_support::WriteHostFile(file, name);
    const auto when = now_ - ago;
    fs::last_write_time(file, std::chrono::file_clock::from_sys(when));
    return file;
  }
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(machine_.Host(kLogFolder)))
      names.insert(entry.path().filename().string());
    return names;
  }
  static std::string Log(int n) {
    return "Aktualizator_20261231_" + std::to_string(100000 + n) + ".xml";
  }

  ScratchMachine machine_;
  const std::chrono::system_clock::time_point now_ = std::chrono::system_clock::now();
};

TEST_F(LogFolderBoundTest, TheNewestLogsStayWithRoomForTheRoundsOwn) {
  // 200 logs of the updater an hour apart (the newest first), three more
  // than a month old; one old one held open by a program.
  for (int i = 0; i < 200; ++i) Put(Log(i), std::chrono::hours(i) + 1min);
  for (int i = 0; i < 3; ++i) Put(Log(500 + i), std::chrono::hours(24 * 31 + i));
  const fs::path held = Put(Log(600), std::chrono::hours(24 * 40));
  const int open = ::open(held.c_str(), O_RDONLY);
  ASSERT_GE(open, 0);
  // What is not the updater's own plain log: the setup's install logs, a
  // file of another kind, a folder and a link of the log's name.
  const std::set<std::string> others = {"Install_20261101_101010.xml", "install.log",
                                        "Aktualizator_uwagi.txt", "Aktualizator_.xml"};
  for (const std::string& name : others) Put(name, std::chrono::hours(24 * 90));
  fs::create_directory(machine_.Host(std::string(kLogFolder) + "Aktualizator_folder.xml"));
  fs::create_symlink(Put("cel.dat", std::chrono::hours(24 * 90)),
                     machine_.Host(std::string(kLogFolder) + "Aktualizator_link.xml"));

  EXPECT_EQ(MakeRoomForALog(kLogFolder, now_), 200 + 3 - (kKeptLogs - 1));
  ::close(open);

  std::set<std::string> expected = others;
  for (int i = 0; i < kKeptLogs - 1; ++i) expected.insert(Log(i));
  expected.insert(Log(600));
  expected.insert({"Aktualizator_folder.xml", "Aktualizator_link.xml", "cel.dat"});
  EXPECT_EQ(Names(), expected);

  // Once no program holds it, the old log goes too; a second pass finds the
  // bound kept and takes nothing more.
  EXPECT_EQ(MakeRoomForALog(kLogFolder, now_), 1);
  EXPECT_EQ(MakeRoomForALog(kLogFolder, now_), 0);
}

TEST_F(LogFolderBoundTest, AMonthBoundsTheLogsOfFewRounds) {
  struct Case {
    std::chrono::system_clock::duration ago;
    bool stays;
  };
  const Case cases[] = {
      {0s, true},
      {std::chrono::hours(24 * 30) - 1min, true},
      {std::chrono::hours(24 * 30) + 1min, false},
      {std::chrono::hours(24 * 365), false},
      {-std::chrono::hours(24), true},  // written "tomorrow": the clock was moved back
  };
  std::set<std::string> expected;
  for (size_t i = 0; i < std::size(cases); ++i) {
    Put(Log(static_cast<int>(i)), cases[i].ago);
    if (cases[i].stays) expected.insert(Log(static_cast<int>(i)));
  }
  EXPECT_EQ(MakeRoomForALog(kLogFolder, now_), 2);
  EXPECT_EQ(Names(), expected);
  // A folder that is not there is no failure.
  EXPECT_EQ(MakeRoomForALog("C:\\Brak\\Log\\", now_), 0);
}

}  // namespace
}  // namespace kestrova::aktualizator
