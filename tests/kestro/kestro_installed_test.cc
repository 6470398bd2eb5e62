// The companions on the machine the setup leaves: the demo data server
// publishes the real Kestro.exe, Aktualizator.exe and AktKVSRV.exe, the
// setup installs them unattended, and then the installed updater brings
// every ticked group up to date and the viewer shows what settings.db and
// the rebuilt quote files hold.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QImage>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "aktualizator/downloads_of_yesterday.h"
#include "dataserver_process.h"
#include "db/query_table.h"
#include "db/quote_file_layout.h"
#include "db/settings_database.h"
#include "db/sqlite_connection.h"
#include "install/data_directory.h"
#include "kestro/installed_machine.h"
#include "kestro/kestro_machine.h"
#include "net/group_loop.h"
#include "net/update_rule.h"
#include "platform/machine.h"
#include "support/program_runs.h"
#include "support/scratch_machine.h"
#include "support/temporary_folder.h"
#include "tools/aktualizator/update_round.h"
#include "tools/kestro/quote_store.h"

namespace kestrova::kestro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace kestrova::kestro::testing;
using testing_support::ProcessesRunning;
using testing_support::ProgramRun;
using testing_support::WaitUntil;

struct Group {
  std::string name;
  ino_t inode = 0;
  fs::file_time_type time;
};

std::string FileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int KvdataCheck(const fs::path& quoteFile) {
  int code = -1;
  RunCommand(
      (fs::path(KESTROVA_BIN_DIR) / "kvdata").string() + " check '" + quoteFile.string() + "'",
      &code);
  return code;
}

TEST(KestroInstalledTest, TheInstalledUpdaterRebuildsTheTickedGroupsAndTheViewerShowsThem) {
  net::testing::DataServerProcess server(ServerWithThePrograms());
  InstalledMachine machineFiles(server.Host());
  ASSERT_TRUE(machineFiles.Installed());
  const fs::path root = machineFiles.Root();
  const fs::path install = machineFiles.Install();
  const fs::path data = machineFiles.Data();
  for (const char* program : {"Aktualizator.exe", "Kestro.exe", "AktKVSRV.exe"}) {
    const fs::perms mode = fs::status(install / program).permissions();
    EXPECT_NE(mode & fs::perms::owner_exec, fs::perms::none) << program << " is not executable";
  }

  std::vector<Group> ticked;
  for (const std::string& name : machineFiles.TickedGroups()) {
    Group group;
    group.name = name;
    struct stat info {};
    ASSERT_EQ(stat(machineFiles.QuoteFile(name).c_str(), &info), 0) << name;
    group.inode = info.st_ino;
    group.time = fs::last_write_time(machineFiles.QuoteFile(name));
    ticked.push_back(group);
  }
  ASSERT_EQ(ticked.size(), 3u);

  // The installed file itself, headless, as the finish page runs it, the
  // morning after: the groups last fetched whole yesterday are fetched again.
  {
    std::vector<std::string> names;
    for (const Group& group : ticked) names.push_back(group.name);
    testing_support::DownloadedYesterday(data / "Settings/settings.db", names);
  }
  ASSERT_EQ(machineFiles.StartUpdater(server.Host())->Wait(120s), 0);
  const std::vector<fs::path> newLogs = machineFiles.NewLogs();
  ASSERT_EQ(newLogs.size(), 1u);
  const std::vector<std::string> outcomes = aktualizator::OutcomesInLog(newLogs[0].string());
  ASSERT_EQ(outcomes.size(), ticked.size());
  for (const std::string& outcome : outcomes) {
    EXPECT_EQ(outcome, net::kOutcomeFull);
  }
  for (const Group& group : ticked) {
    const fs::path quoteFile = data / "Data" / group.name / "data.db";
    struct stat info {};
    ASSERT_EQ(stat(quoteFile.c_str(), &info), 0) << group.name;
    // Rebuilt whole: a new file took the old one's place.
    EXPECT_NE(info.st_ino, group.inode) << group.name;
    EXPECT_GT(fs::last_write_time(quoteFile), group.time) << group.name;
    EXPECT_EQ(KvdataCheck(quoteFile), 0) << group.name;
  }

  // The installed viewer renders its window on this machine.
  const fs::path png = root / "kestro.png";
  ProgramRun viewer(install / "Kestro.exe", {"--screenshot", png.string()},
                    {{"KESTROVA_ROOT", root.string()}, {"QT_QPA_PLATFORM", "offscreen"}});
  EXPECT_EQ(viewer.Wait(60s), 0);
  EXPECT_GE(QImage(QString::fromStdString(png.string())).width(), 800);

  // The viewer's lists and charts against settings.db and the quote files.
  platform::ScopedMachineRoot machine(root);
  QuoteStore store(install::DataDirectory().value_or(std::string()));
  std::string error;
  ASSERT_TRUE(store.Open(error)) << error;
  KestroWindow window(store, error);
  window.resize(1000, 640);
  window.show();
  QApplication::processEvents();
  const fs::path settingsFile = data / "Settings/settings.db";
  std::vector<std::string> expected;
  std::map<std::string, int32_t> charted;  // one instrument with quotes per group
  {
    db::TDISQLite3Database settings;
    ASSERT_TRUE(db::OpenSettingsForReading(settings, settingsFile.string(), ""));
    for (db::TSQLiteTable t(settings, "SELECT Name FROM LstGrp ORDER BY G3"); !t.Eof(); t.Next()) {
      const std::string name = t.FieldAsString("Name");
      if (!fs::exists(data / "Data" / name / "data.db")) continue;
      expected.push_back(name);
      db::TSQLiteTable first(
          settings, "SELECT PLK FROM Indeks WHERE GRP = ? AND R10 <> '' ORDER BY Lp", {name});
      if (!first.Eof()) charted[name] = std::stoi(first.FieldAsString("PLK"));
    }
  }
  ASSERT_EQ(expected.size(), ticked.size());
  EXPECT_EQ(ListedGroups(window), expected);
  ExpectInstrumentListsOfSettings(window, settingsFile, expected);
  ASSERT_EQ(charted.size(), expected.size());
  for (const auto& [group, number] : charted) {
    SCOPED_TRACE(group + " " + std::to_string(number));
    ExpectChartOfDump(window, data / "Data" / group / "data.db", group, number,
                      db::RecordKindOfGroup(group) == db::RecordKind::Extended);
  }
}

// Right after the setup the updater its finish page starts finds every
// group as the setup just fetched it: no archive is asked for a second time.
TEST(KestroInstalledTest, TheUpdaterTheFinishPageStartsFetchesNothingTheSetupJustFetched) {
  net::testing::DataServerProcess server(ServerWithThePrograms());
  InstalledMachine machineFiles(server.Host());
  ASSERT_TRUE(machineFiles.Installed());
  const std::vector<std::string> ticked = machineFiles.TickedGroups();
  ASSERT_EQ(ticked.size(), 3u);
  std::multiset<std::string> archives;
  for (const auto& request : server.Log()) {
    if (request.Get("path") == "/Mody/PRO/get_zip_dane_pro.php")
      archives.insert(request.Get("field.DIR"));
  }
  EXPECT_EQ(archives, std::multiset<std::string>(ticked.begin(), ticked.end()));
  const std::vector<fs::path> logs = machineFiles.Logs();
  ASSERT_EQ(logs.size(), 1u) << "the finish page's updater wrote no log";
  EXPECT_EQ(aktualizator::OutcomesInLog(logs[0].string()),
            std::vector<std::string>(ticked.size(), net::kOutcomeUnchanged));
}

// While the installed updater waits for its first archive, a second copy
// ends at once; killed there, the first leaves every quote file as it was,
// and the next copy runs.
TEST(KestroInstalledTest, ASecondInstalledUpdaterEndsAtOnceAndAKilledOneKeepsTheQuoteFiles) {
  std::optional<InstalledMachine> machineFiles;
  {
    net::testing::DataServerProcess installServer(ServerWithThePrograms());
    machineFiles.emplace(installServer.Host());
  }
  ASSERT_TRUE(machineFiles->Installed());
  net::testing::DataServerProcess server(
      ServerWithThePrograms({"--fault", "get_zip_dane_pro.php=delay:6000*1"}));
  auto archiveRequests = [&] {
    int n = 0;
    for (const auto& request : server.Log()) {
      if (request.Get("path") == "/Mody/PRO/get_zip_dane_pro.php") ++n;
    }
    return n;
  };
  const std::vector<std::string> ticked = machineFiles->TickedGroups();
  ASSERT_EQ(ticked.size(), 3u);
  // Fetched whole yesterday: the updater asks for the archives again.
  testing_support::DownloadedYesterday(machineFiles->Data() / "Settings/settings.db", ticked);
  std::map<std::string, std::string> before;
  for (const std::string& group : ticked) before[group] = FileBytes(machineFiles->QuoteFile(group));

  std::unique_ptr<ProgramRun> first = machineFiles->StartUpdater(server.Host());
  ASSERT_TRUE(WaitUntil([&] { return archiveRequests() == 1; }, 60s));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(machineFiles->StartUpdater(server.Host())->Wait(20s), 3);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);

  kill(first->Pid(), SIGKILL);
  EXPECT_EQ(first->Wait(10s), 128 + SIGKILL);
  for (const std::string& group : ticked) {
    EXPECT_EQ(FileBytes(machineFiles->QuoteFile(group)), before[group]) << group;
    EXPECT_EQ(KvdataCheck(machineFiles->QuoteFile(group)), 0) << group;
  }
  EXPECT_EQ(machineFiles->StartUpdater(server.Host())->Wait(120s), 0);
}

}  // namespace
}  // namespace kestrova::kestro
