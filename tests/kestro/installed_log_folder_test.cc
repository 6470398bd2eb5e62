// The Log folder of an installed machine stays within its bound while the
// installed updater runs round after round, as the logon entry starts it:
// the oldest of its logs go, the setup's install logs (however old) stay,
// and so does a log a program holds open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dataserver_process.h"
#include "kestro/installed_machine.h"
#include "net/index_downloads.h"
#include "support/host_files.h"
#include "support/program_runs.h"
#include "tools/aktualizator/log_folder_bound.h"

namespace kestrova::kestro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace kestrova::kestro::testing;
using testing_support::ProgramRun;
using testing_support::WaitUntil;

void Backdate(const fs::path& file, std::chrono::system_clock::duration ago) {
  fs::last_write_time(file,
                      std::chrono::file_clock::from_sys(std::chrono::system_clock::now() - ago));
}

TEST(InstalledLogFolderTest, StaysWithinItsBoundOverManyRoundsAndKeepsTheInstallLogs) {
  net::testing::DataServerProcess server(ServerWithThePrograms());
  InstalledMachine machine(server.Host());
  ASSERT_TRUE(machine.Installed());
  testing_support::ScratchMachine::EndProgramsBelow(machine.Root());
  const fs::path logFolder = machine.Data() / "Log";

  // The setup's own logs, one of them as old as a reinstallation long ago.
  std::map<fs::path, std::string> installLogs;
  for (const auto& entry : fs::directory_iterator(logFolder)) {
    if (entry.path().filename().string().rfind("Install_", 0) == 0)
      installLogs[entry.path()] = testing_support::ReadHostFile(entry.path());
  }
  ASSERT_FALSE(installLogs.empty());
  const fs::path oldInstall = logFolder / "Install_20260101_101010.xml";
  testing_support::WriteHostFile(oldInstall, "stara instalacja");
  Backdate(oldInstall, std::chrono::hours(24 * 300));
  installLogs[oldInstall] = "stara instalacja";
  ASSERT_TRUE(fs::exists(machine.Data() / "install.log"));

  const std::vector<fs::path> earlier = UpdaterLogs(logFolder);  // the finish page's updater
  // A week and more of earlier rounds an hour apart, some older than a
  // month, and one old log a program holds open.
  std::vector<fs::path> planted;
  for (int i = 0; i < aktualizator::kKeptLogs + 40; ++i) {
    const fs::path log =
        logFolder / ("Aktualizator_20261201_" + std::to_string(100000 + i) + ".xml");
    testing_support::WriteHostFile(log, "runda");
    Backdate(log, std::chrono::hours(i < aktualizator::kKeptLogs + 30 ? i + 1 : 24 * 31 + i));
    planted.push_back(log);
  }
  const fs::path held = logFolder / "Aktualizator_20261101_000000.xml";
  testing_support::WriteHostFile(held, "otwarty");
  Backdate(held, std::chrono::hours(24 * 45));
  const int open = ::open(held.c_str(), O_RDONLY);
  ASSERT_GE(open, 0);
  auto updaterLogs = [&] { return static_cast<int>(UpdaterLogs(logFolder).size()); };

  // "SLEEP" as the logon entry starts it, rounds a little over a second apart
  // (each with a log of its own: the log's name counts seconds); the folder
  // is looked at all the while.
  auto indexRequests = [&] {
    int n = 0;
    for (const auto& request : server.Log()) n += request.Get("path") == net::kIndexPath;
    return n;
  };
  const int before = indexRequests();
  const int groups = static_cast<int>(machine.TickedGroups().size());
  ASSERT_GT(groups, 0);
  constexpr int kRounds = 5;
  int most = 0;
  {
    ProgramRun updater(machine.Updater(), {"SLEEP"},
                       {{"KESTROVA_ROOT", machine.Root().string()},
                        {"KESTROVA_DATA_SERVER", ""},
                        {"KESTROVA_RECHECK_MS", "1100"},
                        {"KESTROVA_ASSUME", "yes"},
                        {"DISPLAY", ""},
                        {"WAYLAND_DISPLAY", ""},
                        {"QT_QPA_PLATFORM", ""}});
    ASSERT_TRUE(WaitUntil(
        [&] {
          // Once the first round has asked the server, it has made room.
          const int asked = indexRequests() - before;
          if (asked > 0) most = std::max(most, updaterLogs());
          return asked >= kRounds * groups;
        },
        120s));
  }
  ::close(open);

  // Never more than the bound, besides the log held open.
  EXPECT_LE(most, aktualizator::kKeptLogs + 1);
  EXPECT_LE(updaterLogs(), aktualizator::kKeptLogs + 1);
  EXPECT_TRUE(fs::exists(held));
  // The rounds' own logs are the newest; of the planted ones the newest
  // stay and the oldest went first, none older than a month among them.
  std::set<fs::path> left;
  for (const fs::path& log : UpdaterLogs(logFolder)) left.insert(log);
  int roundLogs = 0;
  for (const fs::path& log : left) {
    if (std::find(planted.begin(), planted.end(), log) == planted.end() && log != held &&
        std::find(earlier.begin(), earlier.end(), log) == earlier.end()) {
      ++roundLogs;
    }
  }
  EXPECT_GE(roundLogs, kRounds - 1);
  int kept = 0;
  while (kept < static_cast<int>(planted.size()) && left.count(planted[kept])) ++kept;
  for (int i = kept; i < static_cast<int>(planted.size()); ++i) {
    EXPECT_EQ(left.count(planted[i]), 0u) << planted[i] << " stayed while a newer one went";
  }
  // Room for the earlier updater logs and the rounds' own (the last perhaps
  // begun after the last look at the folder).
  const int room = aktualizator::kKeptLogs - 1 - static_cast<int>(earlier.size());
  EXPECT_LE(kept, room - (roundLogs - 1));
  EXPECT_GE(kept, room - roundLogs - 1);
  // The setup's logs all stay as they were.
  for (const auto& [file, bytes] : installLogs) {
    ASSERT_TRUE(fs::exists(file)) << file;
    EXPECT_EQ(testing_support::ReadHostFile(file), bytes) << file;
  }
  EXPECT_TRUE(fs::exists(machine.Data() / "install.log"));
}

}  // namespace
}  // namespace kestrova::kestro
