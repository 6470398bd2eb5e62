// Finishing a set-aside folder that an interrupted reinstallation left: the
// earlier program files and quote files go back in place, and the groups'
// rows come back into the renewed settings.db, or the earlier settings.db
// itself comes back when no renewed one lists any group.
#include "db/set_aside_groups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "db/database_key.h"
#include "db/query_table.h"
#include "db/settings_database.h"
#include "db/statements.h"
#include "install/set_aside.h"
#include "logs/install_log.h"
#include "support/host_files.h"
#include "support/scratch_machine.h"
#include "support/temporary_folder.h"

namespace kestrova::db {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadHostFile;

// Writes BYTES to the host file PATH, making its folders.
void WriteHostFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  testing_support::WriteHostFile(path, bytes);
}

constexpr const char* kDataDir = "C:\\ProgramData\\Kestrova\\";
constexpr const char* kInstallDir = "C:\\Program Files\\Norvik\\Kestrova\\";
constexpr const char* kFolder = "C:\\ProgramData\\Kestrova\\Backup\\SetAside_20260101_1\\";

// A group and the instruments that belong to it. The group's name goes into LstGrp.Name and again
// into GRP of each Indeks row, which is what ties the two tables together.
struct Row {
  std::string name, g3;
  std::vector<std::pair<std::string, std::string>> instruments;  // PLK, R9
};

// A settings.db at the Windows path FILE with ROWS in LstGrp and Indeks.
void MakeSettings(const testing_support::ScratchMachine& machine, const std::string& file,
                  const std::vector<Row>& rows) {
  fs::create_directories(machine.Host(file).parent_path());
  TDISQLite3Database db;
  ASSERT_TRUE(PrzygotujBaze(db, machine.Host(file).string(), nullptr));
  for (const Row& row : rows) {
    WykonajSQL(db, "INSERT INTO LstGrp (Name, G3, WL) VALUES (?1, ?2, '1')", {row.name, row.g3});
    int lp = 1;
    for (const auto& [plk, r9] : row.instruments) {
      WykonajSQL(db, "INSERT INTO Indeks (Lp, GRP, PLK, R9) VALUES (?1, ?2, ?3, ?4)",
                 {std::to_string(lp++), row.name, plk, r9});
    }
  }
  db.Close();
}

// "NAME G3" per LstGrp row and "GRP PLK R9" per Indeks row, in order.
std::vector<std::string> Contents(const testing_support::ScratchMachine& machine) {
  TDISQLite3Database db;
  std::vector<std::string> lines;
  if (!OpenSettingsForReading(
          db, machine.Host(std::string(kDataDir) + "Settings\\settings.db").string(), "")) {
    return {"unreadable"};
  }
  for (TSQLiteTable t(db, "SELECT Name, G3 FROM LstGrp ORDER BY Name"); !t.Eof(); t.Next()) {
    lines.push_back(t.FieldAsString("Name") + " " + t.FieldAsString("G3"));
  }
  for (TSQLiteTable t(db, "SELECT GRP, PLK, R9 FROM Indeks ORDER BY GRP, PLK"); !t.Eof();
       t.Next()) {
    lines.push_back(t.FieldAsString("GRP") + " " + t.FieldAsString("PLK") + " " +
                    t.FieldAsString("R9"));
  }
  return lines;
}

TEST(SetAsideGroupsTest, AnInterruptedRunsFolderIsFinishedBeforeTheNextRun) {
  struct Case {
    const char* what;
    std::vector<Row> renewed;  // empty: no settings.db; {{}} a settings.db without groups
    std::vector<std::string> expected;
  } cases[] = {
      {"a renewed settings.db that lists groups keeps them and gets the earlier groups' rows",
       {{"Akcje", "9", {{"NOWA", "5"}}}, {"Złoto", "3", {{"ZŁOTO", "7"}}}},
       {"Akcje 1", "NC 2", "Złoto 3", "Akcje KGHM 10", "Akcje PKO 11", "NC NC1 12",
        "Złoto ZŁOTO 7"}},
      {"no renewed settings.db: the earlier one comes back",
       {},
       {"Akcje 1", "NC 2", "Akcje KGHM 10", "Akcje PKO 11", "NC NC1 12"}},
      {"a settings.db without groups is not a renewed one",
       {{"", "", {}}},
       {"Akcje 1", "NC 2", "Akcje KGHM 10", "Akcje PKO 11", "NC NC1 12"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::ScratchMachine machine;
    MakeSettings(machine, std::string(kFolder) + "settings.db",
                 {{"Akcje", "1", {{"KGHM", "10"}, {"PKO", "11"}}}, {"NC", "2", {{"NC1", "12"}}}});
    WriteHostFile(machine.Host(std::string(kFolder) + install::kSetAsideDirFile), kInstallDir);
    WriteHostFile(machine.Host(std::string(kFolder) + "Kestro.exe"), "earlier viewer");
    WriteHostFile(machine.Host(std::string(kFolder) + "Data\\Akcje\\data.db"), "earlier Akcje");
    WriteHostFile(machine.Host(std::string(kFolder) + "Data\\NC\\data.db"), "earlier NC");
    // What the interrupted run had made new.
    WriteHostFile(machine.Host(std::string(kInstallDir) + "Kestro.exe"), "half a viewer");
    WriteHostFile(machine.Host(std::string(kDataDir) + "Data\\Akcje\\data.db"), "new Akcje");
    const std::string settings = std::string(kDataDir) + "Settings\\settings.db";
    if (!c.renewed.empty()) {
      std::vector<Row> rows;
      for (const Row& row : c.renewed) {
        if (!row.name.empty()) rows.push_back(row);
      }
      MakeSettings(machine, settings, rows);
    }
    const std::string earlierSettings =
        ReadHostFile(machine.Host(std::string(kFolder) + "settings.db"));

    install::SetAsideRun run;
    FinishEarlierSetAsides(kDataDir, run, KluczBazy(install::InstallationSettings::OfThisProgram()),
                           nullptr, kInstallDir);

    EXPECT_EQ(ReadHostFile(machine.Host(std::string(kInstallDir) + "Kestro.exe")),
              "earlier viewer");
    EXPECT_EQ(ReadHostFile(machine.Host(std::string(kDataDir) + "Data\\Akcje\\data.db")),
              "earlier Akcje");
    EXPECT_EQ(ReadHostFile(machine.Host(std::string(kDataDir) + "Data\\NC\\data.db")),
              "earlier NC");
    EXPECT_EQ(Contents(machine), c.expected);
    if (c.renewed.empty() || c.renewed[0].name.empty()) {
      EXPECT_EQ(ReadHostFile(machine.Host(settings)), earlierSettings);
    }
    EXPECT_FALSE(fs::exists(machine.Host(kFolder)));
    EXPECT_TRUE(install::LeftoverSetAsideFolders(kDataDir).empty());
  }
}

// A set-aside folder planted in Backup is not finished: only a folder whose
// record names the product's installation directory, reached without a
// link, gets its files put back, and only plain files go. Whatever else is
// there stays where it is, with a line in the install log.
TEST(SetAsideGroupsTest, APlantedSetAsideFolderMovesNothing) {
  const std::string startUp =
      "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp\\";
  struct Case {
    const char* what;
    std::string recorded;
    // Spoils the machine after the folder was planted (ROOT: the machine,
    // OUTSIDE: a host folder outside it).
    std::function<void(const fs::path& root, const fs::path& outside)> spoil;
    const char* logged;
  };
  const Case cases[] = {
      {"the all-users StartUp folder", startUp, {}, "Pomijam folder"},
      {"C:\\Windows\\", "C:\\Windows\\", {}, "Pomijam folder"},
      {"the installation directory written with ..",
       std::string(kInstallDir) + "..\\..\\..\\Windows\\",
       {},
       "Pomijam folder"},
      {"the installation directory through a link", kInstallDir,
       [](const fs::path& root, const fs::path& outside) {
         const fs::path vendor = root / "drive_c/Program Files/Norvik";
         fs::remove_all(vendor);
         fs::create_directories(outside / "Kestrova");
         fs::create_directory_symlink(outside, vendor);
       },
       "Pomijam folder"},
      {"files that are links", kInstallDir,
       [](const fs::path& root, const fs::path& outside) {
         const fs::path folder = root / "drive_c/ProgramData/Kestrova/Backup/SetAside_20260101_1";
         for (const fs::path& file : {folder / "Kestro.exe", folder / "Data/Akcje/data.db"}) {
           fs::remove(file);
           WriteHostFile(outside / file.filename(), "host file");
           fs::create_symlink(outside / file.filename(), file);
         }
       },
       "Nie przywróciłem ! - "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::ScratchMachine machine;
    testing_support::TemporaryFolder outside("kv_outside_");
    logs::InstallLog log;
    fs::create_directories(machine.Host(kInstallDir));
    WriteHostFile(machine.Host("C:\\Windows\\Kestro.exe"), "system file");
    fs::create_directories(machine.Host(startUp));
    WriteHostFile(machine.Host(std::string(kFolder) + install::kSetAsideDirFile), c.recorded);
    WriteHostFile(machine.Host(std::string(kFolder) + "Kestro.exe"), "planted program");
    WriteHostFile(machine.Host(std::string(kFolder) + "Data\\Akcje\\data.db"), "planted quotes");
    if (c.spoil) c.spoil(machine.Root(), outside.Path());
    const std::vector<std::string> outsideBefore = testing_support::FolderNames(outside.Path());

    install::SetAsideRun run;
    FinishEarlierSetAsides(kDataDir, run, KluczBazy(install::InstallationSettings::OfThisProgram()),
                           &log, kInstallDir);

    EXPECT_FALSE(fs::exists(machine.Host(startUp + "Kestro.exe")));
    EXPECT_EQ(ReadHostFile(machine.Host("C:\\Windows\\Kestro.exe")), "system file");
    EXPECT_FALSE(
        fs::exists(fs::symlink_status(machine.Host(std::string(kInstallDir) + "Kestro.exe"))));
    EXPECT_FALSE(fs::exists(
        fs::symlink_status(machine.Host(std::string(kDataDir) + "Data\\Akcje\\data.db"))));
    EXPECT_EQ(testing_support::FolderNames(outside.Path()), outsideBefore);
    EXPECT_FALSE(fs::exists(outside.Path() / "Kestrova/Kestro.exe"));
    for (const fs::path& file : {outside.Path() / "Kestro.exe", outside.Path() / "data.db"}) {
      if (fs::exists(file)) {
        EXPECT_EQ(ReadHostFile(file), "host file");
      }
    }
    // The folder stays as it was found.
    EXPECT_TRUE(fs::exists(fs::symlink_status(machine.Host(std::string(kFolder) + "Kestro.exe"))));
    EXPECT_TRUE(fs::exists(machine.Host(std::string(kFolder) + install::kSetAsideDirFile)));
    bool logged = false;
    for (const std::string& line : log.Lines()) logged |= line.find(c.logged) != std::string::npos;
    EXPECT_TRUE(logged) << c.logged;
  }
}

// Restoring the rows of groups put back: a group's tick is this run's choice
// (unticked stays unticked), and the whole restore is one transaction, so a
// statement that fails half-way leaves the renewed rows exactly as they were.
TEST(SetAsideGroupsTest, RestoredRowsKeepThisRunsTickAndComeAllOrNothing) {
  testing_support::ScratchMachine machine;
  const std::string earlier = std::string(kFolder) + "settings.db";
  const std::string renewed = std::string(kDataDir) + "Settings\\settings.db";
  MakeSettings(machine, earlier,
               {{"Akcje", "1", {{"KGHM", "10"}, {"PKO", "11"}}}, {"NC", "2", {{"ZLY", "12"}}}});
  MakeSettings(machine, renewed, {{"Akcje", "9", {{"NOWA", "5"}}}, {"NC", "8", {{"NC2", "6"}}}});
  TDISQLite3Database current;
  ASSERT_TRUE(PrzygotujBaze(current, machine.Host(renewed).string(), nullptr));
  // The user unticked Akcje in this run.
  ASSERT_TRUE(WykonajSQL(current, "UPDATE LstGrp SET WL='0' WHERE Name='Akcje'"));
  const std::string key = KluczBazy(install::InstallationSettings::OfThisProgram());

  ASSERT_TRUE(RestoreGroupRows(current, machine.Host(earlier).string(), key, {"Akcje"}));
  TSQLiteTable akcje(current, "SELECT G3, WL FROM LstGrp WHERE Name='Akcje'");
  EXPECT_EQ(akcje.FieldAsString("G3"), "1");
  EXPECT_EQ(akcje.FieldAsString("WL"), "0");

  // The second group's earlier rows cannot all be written.
  const std::vector<std::string> before = Contents(machine);
  ASSERT_TRUE(WykonajSQL(current,
                         "CREATE TRIGGER refuse BEFORE INSERT ON Indeks WHEN NEW.PLK='ZLY' "
                         "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
  EXPECT_FALSE(RestoreGroupRows(current, machine.Host(earlier).string(), key, {"Akcje", "NC"}));
  EXPECT_EQ(current.TransactionDepth(), 0);
  current.Close();
  EXPECT_EQ(Contents(machine), before);
}

// A program file that cannot be put back (a folder stands in its place)
// keeps the set-aside folder and its record: the folder is not done, and the
// next run still knows where the file belongs.
TEST(SetAsideGroupsTest, AFolderWhoseProgramFileCouldNotBePutBackIsKeptWithItsRecord) {
  testing_support::ScratchMachine machine;
  logs::InstallLog log;
  WriteHostFile(machine.Host(std::string(kFolder) + install::kSetAsideDirFile), kInstallDir);
  WriteHostFile(machine.Host(std::string(kFolder) + "Kestro.exe"), "earlier viewer");
  WriteHostFile(machine.Host(std::string(kFolder) + "Aktualizator.exe"), "earlier updater");
  fs::create_directories(machine.Host(std::string(kInstallDir) + "Kestro.exe"));

  install::SetAsideRun run;
  run.folder = kFolder;
  install::PutBackProgramFiles(run, &log);
  EXPECT_EQ(run.folder, kFolder);
  EXPECT_EQ(run.restored.programFiles, std::vector<std::string>{"Aktualizator.exe"});
  FinishEarlierSetAsides(kDataDir, run, KluczBazy(install::InstallationSettings::OfThisProgram()),
                         &log, kInstallDir);

  EXPECT_EQ(ReadHostFile(machine.Host(std::string(kInstallDir) + "Aktualizator.exe")),
            "earlier updater");
  EXPECT_EQ(ReadHostFile(machine.Host(std::string(kFolder) + "Kestro.exe")), "earlier viewer");
  EXPECT_EQ(install::SetAsideInstallDir(kFolder), kInstallDir);
  EXPECT_EQ(install::LeftoverSetAsideFolders(kDataDir), std::vector<std::string>{kFolder});
  EXPECT_EQ(run.folder, kFolder);
  bool logged = false;
  for (const std::string& line : log.Lines()) {
    logged |= line == std::string("Nie przywróciłem ! - ") + kInstallDir + "Kestro.exe";
  }
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace kestrova::db
