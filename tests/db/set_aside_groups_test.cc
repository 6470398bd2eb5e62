// Finishing a set-aside folder that an interrupted reinstallation left: the
// earlier program files and quote files go back in place, and the groups'
// rows come back into the renewed settings.db, or the earlier settings.db
// itself comes back when no renewed one lists any group.
#include "db/set_aside_groups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "db/database_key.h"
#include "db/query_table.h"
#include "db/settings_database.h"
#include "db/statements.h"
#include "install/set_aside.h"
#include "support/host_files.h"
#include "support/scratch_machine.h"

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
  if (!OtworzDoOdczytu(db, machine.Host(std::string(kDataDir) + "Settings\\settings.db").string(),
                       "")) {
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
                           nullptr);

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

}  // namespace
}  // namespace kestrova::db
