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
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "dataserver_process.h"
#include "db/query_table.h"
#include "db/quote_file_layout.h"
#include "db/settings_database.h"
#include "db/sqlite_connection.h"
#include "kestro/kestro_machine.h"
#include "net/group_loop.h"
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

// Ends whatever still runs from the machine (the updater service the setup
// registered, an updater left by a failed check) before its folder goes.
struct EndProgramsOf {
  fs::path root;
  ~EndProgramsOf() { testing_support::ScratchMachine::EndProgramsBelow(root); }
};

std::vector<fs::path> UpdaterLogs(const fs::path& logFolder) {
  std::vector<fs::path> logs;
  for (const auto& entry : fs::directory_iterator(logFolder)) {
    if (entry.path().filename().string().rfind("Aktualizator_", 0) == 0) logs.push_back(entry.path());
  }
  std::sort(logs.begin(), logs.end());
  return logs;
}

struct Group {
  std::string name;
  ino_t inode = 0;
  fs::file_time_type time;
};

TEST(KestroInstalledTest, TheInstalledUpdaterRebuildsTheTickedGroupsAndTheViewerShowsThem) {
  const fs::path bin = KESTROVA_BIN_DIR;
  net::testing::DataServerProcess server(
      {"--groups", "3", "--instruments", "4", "--days", "30", "--component",
       (bin / "AktKVSRV.exe").string(), "--component", (bin / "Aktualizator.exe").string(),
       "--component", (bin / "Kestro.exe").string()});
  testing_support::TemporaryFolder folder("kv-installed-");
  const fs::path root = folder.Path() / "machine";
  fs::create_directories(root);
  EndProgramsOf cleanup{root};
  ASSERT_EQ(testing_support::RunInstalator(root, server.Host(), "/Repair"), 0);

  const fs::path install = root / "drive_c/Program Files/Norvik/Kestrova";
  const fs::path data = root / "drive_c/ProgramData/Kestrova";
  const fs::path updater = install / "Aktualizator.exe";
  for (const char* program : {"Aktualizator.exe", "Kestro.exe", "AktKVSRV.exe"}) {
    const fs::perms mode = fs::status(install / program).permissions();
    EXPECT_NE(mode & fs::perms::owner_exec, fs::perms::none) << program << " is not executable";
  }

  // The finish page started the installed updater once; it is let finish,
  // so that the run below is the only copy.
  ASSERT_TRUE(WaitUntil(
      [&] { return !UpdaterLogs(data / "Log").empty() && ProcessesRunning(updater).empty(); },
      120s))
      << "the updater the setup started has not ended";
  const std::vector<fs::path> logsBefore = UpdaterLogs(data / "Log");
  // The log's name counts seconds: the next run's log is a new file.
  std::this_thread::sleep_for(1100ms);

  std::vector<Group> ticked;
  {
    db::TDISQLite3Database settings;
    ASSERT_TRUE(db::OtworzDoOdczytu(settings, (data / "Settings/settings.db").string(), ""));
    for (db::TSQLiteTable t(settings, "SELECT Name FROM LstGrp WHERE WL = 1 ORDER BY Lp");
         !t.Eof(); t.Next()) {
      Group group;
      group.name = t.FieldAsString("Name");
      struct stat info {};
      ASSERT_EQ(stat((data / "Data" / group.name / "data.db").c_str(), &info), 0) << group.name;
      group.inode = info.st_ino;
      group.time = fs::last_write_time(data / "Data" / group.name / "data.db");
      ticked.push_back(group);
    }
  }
  ASSERT_EQ(ticked.size(), 3u);

  // The installed file itself, headless, as the finish page runs it.
  ProgramRun run(updater, {" SLEEP_OFF"},
                 {{"KESTROVA_ROOT", root.string()},
                  {"KESTROVA_DATA_SERVER", server.Host()},
                  {"KESTROVA_ASSUME", "yes"},
                  {"DISPLAY", ""},
                  {"WAYLAND_DISPLAY", ""},
                  {"QT_QPA_PLATFORM", ""}});
  ASSERT_EQ(run.Wait(120s), 0);
  std::vector<fs::path> newLogs;
  for (const fs::path& log : UpdaterLogs(data / "Log")) {
    if (std::find(logsBefore.begin(), logsBefore.end(), log) == logsBefore.end()) {
      newLogs.push_back(log);
    }
  }
  ASSERT_EQ(newLogs.size(), 1u);
  const std::vector<std::string> outcomes = aktualizator::OutcomesInLog(newLogs[0].string());
  ASSERT_EQ(outcomes.size(), ticked.size());
  for (const std::string& outcome : outcomes) {
    EXPECT_TRUE(outcome == net::kOutcomeFull || outcome == net::kOutcomeAll) << outcome;
  }
  for (const Group& group : ticked) {
    const fs::path quoteFile = data / "Data" / group.name / "data.db";
    struct stat info {};
    ASSERT_EQ(stat(quoteFile.c_str(), &info), 0) << group.name;
    // Rebuilt whole: a new file took the old one's place.
    EXPECT_NE(info.st_ino, group.inode) << group.name;
    EXPECT_GT(fs::last_write_time(quoteFile), group.time) << group.name;
    int code = -1;
    RunCommand((bin / "kvdata").string() + " check '" + quoteFile.string() + "'", &code);
    EXPECT_EQ(code, 0) << group.name;
  }

  // The installed viewer renders its window on this machine.
  const fs::path png = folder.Path() / "kestro.png";
  ProgramRun viewer(install / "Kestro.exe", {"--screenshot", png.string()},
                    {{"KESTROVA_ROOT", root.string()}, {"QT_QPA_PLATFORM", "offscreen"}});
  EXPECT_EQ(viewer.Wait(60s), 0);
  EXPECT_GE(QImage(QString::fromStdString(png.string())).width(), 800);

  // The viewer's lists and charts against settings.db and the quote files.
  platform::ScopedMachineRoot machine(root);
  QuoteStore store(DataDirectory());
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
    ASSERT_TRUE(db::OtworzDoOdczytu(settings, settingsFile.string(), ""));
    for (db::TSQLiteTable t(settings, "SELECT Name FROM LstGrp ORDER BY G3"); !t.Eof(); t.Next()) {
      const std::string name = t.FieldAsString("Name");
      if (!fs::exists(data / "Data" / name / "data.db")) continue;
      expected.push_back(name);
      db::TSQLiteTable first(settings,
                             "SELECT PLK FROM Indeks WHERE GRP = ? AND R10 <> '' ORDER BY Lp",
                             {name});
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

}  // namespace
}  // namespace kestrova::kestro
