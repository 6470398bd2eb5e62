// A reinstallation over a working product, unattended, against the real demo
// data server: the earlier version's program files and quote files are set
// aside while it runs, and whatever the new installation does not deliver is
// put back, byte for byte, with its rows of settings.db. When everything
// arrives the machine is the one a plain reinstallation leaves, without a
// set-aside folder.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "db/query_table.h"
#include "db/settings_database.h"
#include "db/sqlite_connection.h"
#include "net/dataserver_process.h"
#include "platform/text_encoding.h"
#include "support/file_size_limit.h"
#include "support/host_files.h"
#include "support/program_runs.h"
#include "support/temporary_folder.h"

namespace kestrova::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::ProgramRun;
using testing_support::ReadHostFile;
using testing_support::RunInstalator;

const char* const kInstallDir = "drive_c/Program Files/Norvik/Kestrova";
const char* const kDataDir = "drive_c/ProgramData/Kestrova";
// Appended to the earlier version's programs: they still run, and their
// bytes tell them from the new ones.
const char* const kEarlierMark = "\n#Kestrova PRO 60\n";

fs::path Bin(const char* name) { return fs::path(KESTROVA_BIN_DIR) / name; }

// The demo server publishing the real viewer and updater, with SEED for its
// quotes and FAULTS ("--fault" values).
// UPDATER, when given, is published in place of the real updater.
std::unique_ptr<net::testing::DataServerProcess> Server(int seed,
                                                        const std::vector<std::string>& faults,
                                                        const fs::path& updater = {}) {
  std::vector<std::string> args{
      "--groups",      "4",
      "--instruments", "4",
      "--days",        "40",
      "--seed",        std::to_string(seed),
      "--component",   Bin("Kestro.exe").string(),
      "--component",   (updater.empty() ? Bin("Aktualizator.exe") : updater).string()};
  for (const std::string& fault : faults) {
    args.push_back("--fault");
    args.push_back(fault);
  }
  return std::make_unique<net::testing::DataServerProcess>(args);
}

// Ends every process that runs a program of the machine's installation.
void EndInstalledPrograms(const fs::path& install) {
  for (const char* name : {"Aktualizator.exe", "AktKVSRV.exe", "Kestro.exe"}) {
    for (pid_t pid : testing_support::ProcessesRunning(install / name)) kill(pid, SIGKILL);
  }
}

int RunTool(const fs::path& root, const std::vector<std::string>& args) {
  ProgramRun tool(Bin(args[0].c_str()), {args.begin() + 1, args.end()},
                  {{"KESTROVA_ROOT", root.string()}});
  return tool.Wait(60s).value_or(-1);
}

// Rows of a group's instruments as the viewer reads them.
std::vector<std::string> IndeksRows(const fs::path& settings, const std::string& group) {
  db::TDISQLite3Database db;
  if (!db::OpenSettingsForReading(db, settings.string(), "")) return {"unreadable"};
  std::vector<std::string> rows;
  for (db::TSQLiteTable t(db,
                          "SELECT Lp, PLK, FN, OD, DO, R7, R8, R9, R10 FROM Indeks WHERE GRP=?1 "
                          "ORDER BY Lp",
                          {group});
       !t.Eof(); t.Next()) {
    std::string row;
    for (const char* column : {"Lp", "PLK", "FN", "OD", "DO", "R7", "R8", "R9", "R10"}) {
      row += t.FieldAsString(column) + ";";
    }
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> GroupNames(const fs::path& settings) {
  db::TDISQLite3Database db;
  if (!db::OpenSettingsForReading(db, settings.string(), "")) return {};
  std::vector<std::string> names;
  for (db::TSQLiteTable t(db, "SELECT Name FROM LstGrp ORDER BY Name"); !t.Eof(); t.Next()) {
    names.push_back(t.FieldAsString("Name"));
  }
  return names;
}

std::vector<std::string> SetAsideFolders(const fs::path& data) {
  std::vector<std::string> found;
  std::error_code ec;
  for (fs::directory_iterator it(data / "Backup", ec), end; !ec && it != end; it.increment(ec)) {
    if (it->path().filename().string().rfind("SetAside_", 0) == 0) {
      found.push_back(it->path().string());
    }
  }
  return found;
}

// Every file below DIR, by its path relative to it; the download logs
// (named by the time of the run) count as one name.
std::set<std::string> Layout(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    std::string rel = fs::relative(entry.path(), dir).generic_string();
    for (const char* log : {"/Log/Install_", "/Log/Aktualizator_"}) {
      if (rel.find(log) != std::string::npos) rel = std::string(log) + "*.xml";
    }
    names.insert(rel);
  }
  return names;
}

// A machine with the product installed by the setup and then marked as
// version 60 with programs of its own, so that /Repair reinstalls it.
class ReinstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto first = Server(1, {});
    ASSERT_EQ(RunInstalator(root_, first->Host(), "/Repair"), 0);
    WaitForTheUpdater();
    ASSERT_EQ(RunTool(root_, {"reg", "add", "HKLM\\SOFTWARE\\Norvik\\Kestrova", "/v", "Wersja",
                              "/d", "60", "/f"}),
              0);
    for (const char* name : {"Kestro.exe", "Aktualizator.exe"}) {
      const std::string bytes = ReadHostFile(install_ / name) + kEarlierMark;
      testing_support::WriteHostFile(install_ / name, bytes);
      fs::permissions(install_ / name, fs::perms::owner_all);
      earlierPrograms_[name] = bytes;
    }
    groups_ = GroupNames(settings_);
    ASSERT_EQ(groups_.size(), 4u);
    for (const std::string& group : groups_) {
      earlierQuotes_[group] = ReadHostFile(data_ / "Data" / group / "data.db");
      earlierRows_[group] = IndeksRows(settings_, group);
      ASSERT_FALSE(earlierRows_[group].empty()) << group;
    }
    firstLayout_ = Layout(root_ / "drive_c");
  }

  void TearDown() override { EndInstalledPrograms(install_); }

  // The reinstallation against a server whose quotes differ from the
  // earlier ones (seed 2), with FAULTS.
  void Reinstall(const std::vector<std::string>& faults, const fs::path& updater = {}) {
    server_ = Server(2, faults, updater);
    // What did not arrive (its earlier version back in place) makes the run
    // end with 3.
    ASSERT_EQ(RunInstalator(root_, server_->Host(), "/Repair"), faults.empty() ? 0 : 3);
    WaitForTheUpdater(updater.empty());
    installLog_ = platform::Cp1250ToUtf8(ReadHostFile(data_ / "install.log"));
  }

  // The finish page starts the installed updater once; it ends by itself.
  // It is started without waiting, so it may not run yet when the setup ends:
  // its download log (or, for a stand-in, a few seconds) tells it did.
  void WaitForTheUpdater(bool logs = true) {
    testing_support::WaitUntil(
        [&] {
          std::error_code ec;
          for (fs::directory_iterator it(data_ / "Log", ec), end; !ec && it != end;
               it.increment(ec)) {
            if (it->path().filename().string().rfind("Aktualizator_", 0) == 0) return true;
          }
          return false;
        },
        logs ? 30s : 3s);
    EXPECT_TRUE(testing_support::WaitUntil(
        [&] { return testing_support::ProcessesRunning(install_ / "Aktualizator.exe").empty(); },
        120s));
  }

  // The earlier version is on the machine as the first installation left it.
  void ExpectTheEarlierVersionWhole() {
    for (const auto& [name, bytes] : earlierPrograms_) {
      EXPECT_TRUE(ReadHostFile(install_ / name) == bytes) << name;
    }
    EXPECT_EQ(GroupNames(settings_), groups_);
    for (const std::string& group : groups_) {
      EXPECT_TRUE(ReadHostFile(data_ / "Data" / group / "data.db") == earlierQuotes_[group])
          << group;
      EXPECT_EQ(IndeksRows(settings_, group), earlierRows_[group]) << group;
    }
    EXPECT_TRUE(SetAsideFolders(data_).empty());
  }

  bool Logged(const std::string& line) const { return installLog_.find(line) != std::string::npos; }

  testing_support::TemporaryFolder machine_{"kv_reinstall_"};
  fs::path root_ = machine_.Path();
  fs::path install_ = root_ / kInstallDir;
  fs::path data_ = root_ / kDataDir;
  fs::path settings_ = data_ / "Settings/settings.db";
  std::map<std::string, std::string> earlierPrograms_;
  std::vector<std::string> groups_;
  std::map<std::string, std::string> earlierQuotes_;
  std::map<std::string, std::vector<std::string>> earlierRows_;
  std::set<std::string> firstLayout_;
  std::unique_ptr<net::testing::DataServerProcess> server_;
  std::string installLog_;
};

TEST_F(ReinstallTest, ProgramFilesThatDoNotArriveArePutBackAndRun) {
  Reinstall({"get_zip.php=status:500*1000"});
  for (const auto& [name, bytes] : earlierPrograms_) {
    ASSERT_TRUE(fs::exists(install_ / name)) << name;
    EXPECT_EQ(ReadHostFile(install_ / name), bytes) << name;
    EXPECT_TRUE(
        Logged("Przywrócono poprzednią wersję : C:\\Program Files\\Norvik\\Kestrova\\" + name))
        << name;
  }
  EXPECT_TRUE(fs::exists(install_ / "AktKVSRV.exe"));  // the setup carries it
  EXPECT_TRUE(SetAsideFolders(data_).empty());
  // The data arrived: every group is the new one.
  for (const std::string& group : groups_) {
    EXPECT_NE(ReadHostFile(data_ / "Data" / group / "data.db"), earlierQuotes_[group]) << group;
  }

  // The earlier programs run on the renewed machine.
  const fs::path png = root_ / "kestro.png";
  ProgramRun viewer(install_ / "Kestro.exe", {"--screenshot", png.string()},
                    {{"KESTROVA_ROOT", root_.string()}, {"QT_QPA_PLATFORM", "offscreen"}});
  EXPECT_EQ(viewer.Wait(60s), 0);
  EXPECT_TRUE(fs::exists(png));
  // The updater's log is named by the second it starts in; a run in the
  // same second as the finish page's would share its log and its count.
  std::this_thread::sleep_for(1100ms);
  ProgramRun updater(install_ / "Aktualizator.exe", {" SLEEP_OFF"},
                     {{"KESTROVA_ROOT", root_.string()},
                      {"KESTROVA_DATA_SERVER", server_->Host()},
                      {"KESTROVA_ASSUME", "yes"},
                      {"DISPLAY", ""},
                      {"WAYLAND_DISPLAY", ""},
                      {"QT_QPA_PLATFORM", ""}});
  std::string logs;
  for (const auto& entry : fs::directory_iterator(data_ / "Log")) {
    logs += entry.path().filename().string() + ":\n" +
            platform::Cp1250ToUtf8(ReadHostFile(entry.path())) + "\n";
  }
  EXPECT_EQ(updater.Wait(120s), 0) << logs;
}

TEST_F(ReinstallTest, GroupsWhoseQuotesDoNotArriveGetTheirEarlierFileAndRows) {
  // The groups are downloaded in the order of their names: the first two
  // archive requests fail. The updater the finish page starts is a stand-in
  // here, so that what the setup left is what is seen.
  testing_support::TemporaryFolder stub("kv_updater_");
  testing_support::WriteHostFile(stub.Path() / "Aktualizator.exe", "#!/bin/sh\nexit 0\n");
  fs::permissions(stub.Path() / "Aktualizator.exe", fs::perms::owner_all);
  Reinstall({"get_zip_dane_pro.php=status:500*2"}, stub.Path() / "Aktualizator.exe");
  for (std::size_t i = 0; i < groups_.size(); ++i) {
    const std::string& group = groups_[i];
    const fs::path quotes = data_ / "Data" / group / "data.db";
    ASSERT_TRUE(fs::exists(quotes)) << group;
    EXPECT_EQ(RunTool(root_, {"kvdata", "check", quotes.string()}), 0) << group;
    if (i < 2) {
      EXPECT_EQ(ReadHostFile(quotes), earlierQuotes_[group]) << group;
      EXPECT_EQ(IndeksRows(settings_, group), earlierRows_[group]) << group;
      EXPECT_TRUE(Logged("Przywrócono poprzednią wersję : C:\\ProgramData\\Kestrova\\Data\\" +
                         group + "\\data.db"))
          << group;
    } else {
      EXPECT_NE(ReadHostFile(quotes), earlierQuotes_[group]) << group;
      EXPECT_NE(IndeksRows(settings_, group), earlierRows_[group]) << group;
    }
  }
  EXPECT_EQ(GroupNames(settings_), groups_);
  // The new programs arrived.
  EXPECT_EQ(ReadHostFile(install_ / "Kestro.exe"), ReadHostFile(Bin("Kestro.exe")));
  EXPECT_TRUE(SetAsideFolders(data_).empty());
}

TEST_F(ReinstallTest, EverythingArrivingLeavesThePlainReinstallation) {
  Reinstall({});
  for (const char* name : {"Kestro.exe", "Aktualizator.exe"}) {
    EXPECT_EQ(ReadHostFile(install_ / name), ReadHostFile(Bin(name))) << name;
  }
  for (const std::string& group : groups_) {
    EXPECT_NE(ReadHostFile(data_ / "Data" / group / "data.db"), earlierQuotes_[group]) << group;
  }
  EXPECT_TRUE(SetAsideFolders(data_).empty());
  EXPECT_FALSE(Logged("Przywrócono"));
  EXPECT_TRUE(
      Logged("Odkładam poprzednią wersję do : C:\\ProgramData\\Kestrova\\Backup\\SetAside_"));
  // The same files as the first installation left, nothing more.
  EXPECT_EQ(Layout(root_ / "drive_c"), firstLayout_);
}

// The program file list comes back broken: nothing says the new programs
// are missing, but the earlier ones stand in for them, and the run is not
// a complete one (3).
TEST_F(ReinstallTest, EarlierProgramsStandingInForABrokenFileListMakeTheRunIncomplete) {
  Reinstall({"LstFilesUTF.php=digest*1000"});
  for (const auto& [name, bytes] : earlierPrograms_) {
    EXPECT_TRUE(ReadHostFile(install_ / name) == bytes) << name;
  }
  EXPECT_TRUE(Logged("Pozostała poprzednia wersja: Kestro.exe, Aktualizator.exe.")) << installLog_;
  EXPECT_TRUE(SetAsideFolders(data_).empty());
}

// Setting the earlier version aside is the precondition of removing it. On a
// disk with no room left the set-aside record cannot be written, and a
// Backup that is a file holds no set-aside folder: each time nothing of the
// earlier version is removed and the repair stops (1) at once, saying why.
TEST_F(ReinstallTest, AnEarlierVersionThatCannotBeSetAsideIsKeptAndTheRepairStops) {
  server_ = Server(2, {});
  {
    testing_support::FileSizeLimit full(0);
    EXPECT_EQ(RunInstalator(root_, server_->Host(), "/Repair", {}, 90s), 1);
  }
  ExpectTheEarlierVersionWhole();

  fs::remove_all(data_ / "Backup");
  testing_support::WriteHostFile(data_ / "Backup", "plik");
  EXPECT_EQ(RunInstalator(root_, server_->Host(), "/Repair", {}, 90s), 1);
  ExpectTheEarlierVersionWhole();
  EXPECT_EQ(ReadHostFile(data_ / "Backup"), "plik");
  installLog_ = platform::Cp1250ToUtf8(ReadHostFile(data_ / "install.log"));
  EXPECT_TRUE(Logged("Nie utworzyłem ! - C:\\ProgramData\\Kestrova\\Backup\\SetAside_"))
      << installLog_;
  EXPECT_TRUE(Logged("Instalacja przerwana: nie udało się odłożyć poprzedniej wersji"))
      << installLog_;
}

}  // namespace
}  // namespace kestrova::app
