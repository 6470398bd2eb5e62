// kvdata sync, update and files run as support staff run them, on a machine
// of their own against the real demo data server.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "dataserver_process.h"
#include "db/query_table.h"
#include "db/settings_database.h"
#include "db/sqlite_connection.h"

namespace kestrova::net {
namespace {

namespace fs = std::filesystem;
using testing::DataServerProcess;
using testing::ReadHostFile;
using testing::TempDir;

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

class KvdataDownloadTest : public ::testing::Test {
 protected:
  Outcome Run(const DataServerProcess& server, const std::string& arguments) {
    const fs::path out = dir_.Path() / "out.txt";
    const fs::path err = dir_.Path() / "err.txt";
    const std::string line = "KESTROVA_ROOT='" + Machine().string() +
                             "' KESTROVA_DATA_SERVER=" + server.Host() + " '" + KESTROVA_BIN_DIR +
                             "/kvdata' " + arguments + " > '" + out.string() + "' 2> '" +
                             err.string() + "'";
    const int status = std::system(line.c_str());
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadHostFile(out), ReadHostFile(err)};
  }
  fs::path Machine() const { return dir_.Path() / "machine"; }
  fs::path SettingsDb() const {
    return Machine() / "drive_c/ProgramData/Kestrova/Settings/settings.db";
  }
  // One text per Indeks row of GROUP, in the order written: its NRId (new
  // with every writing of the row) and every column.
  std::vector<std::string> IndexRowsOf(const std::string& group) const {
    db::TDISQLite3Database settings;
    EXPECT_TRUE(db::OpenSettingsForReading(settings, SettingsDb().string(), ""));
    db::TSQLiteTable rows(settings, "Select * From Indeks Where GRP=?1 Order By NRId", {group});
    std::vector<std::string> texts;
    for (; !rows.Eof(); rows.Next()) {
      std::string text;
      for (std::size_t c = 0; c < rows.ColumnNames().size(); ++c)
        text += rows.FieldAsStringAt(c) + "|";
      texts.push_back(text);
    }
    return texts;
  }
  void ChangeSettings(const std::string& sql) const {
    db::TDISQLite3Database settings;
    settings.SetDatabaseName(SettingsDb().string());
    settings.Open();
    settings.Execute(sql);
    settings.Close();
  }
  fs::path DataDb(const std::string& group) const {
    return Machine() / "drive_c/ProgramData/Kestrova/Data" / group / "data.db";
  }
  static int Requests(const DataServerProcess& server, const std::string& file) {
    int n = 0;
    for (const auto& r : server.Log()) n += r.Get("path") == "/Mody/PRO/" + file;
    return n;
  }

  TempDir dir_;
};

TEST_F(KvdataDownloadTest, SyncPrintsTheGroupsAndFailsWithoutAList) {
  DataServerProcess server({"--groups", "3"});
  Outcome sync = Run(server, "sync");
  EXPECT_EQ(sync.exitCode, 0) << sync.err;
  std::istringstream lines(sync.out);
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    ++count;
    EXPECT_EQ(line.substr(line.size() - 2), "\t1") << line;
  }
  EXPECT_EQ(count, 3);
  EXPECT_NE(sync.out.find("Akcje\t"), std::string::npos);
  EXPECT_TRUE(fs::exists(Machine() / "drive_c/ProgramData/Kestrova/Settings/settings.db"));

  DataServerProcess failing({"--fault", "LstInwUTF.php=digest*4"});
  EXPECT_EQ(Run(failing, "sync").exitCode, 1);
}

TEST_F(KvdataDownloadTest, UpdateDownloadsTheNamedGroupsAndRefusesUnknownOnes) {
  DataServerProcess server({"--groups", "3"});
  ASSERT_EQ(Run(server, "sync").exitCode, 0);
  Outcome unknown = Run(server, "update Akcje Nieznana");
  EXPECT_EQ(unknown.exitCode, 1);
  EXPECT_NE(unknown.err.find("Nieznana"), std::string::npos);
  EXPECT_EQ(Requests(server, "get_zip_dane_pro.php"), 0);

  Outcome update = Run(server, "update Akcje Indexy_GPW");
  EXPECT_EQ(update.exitCode, 0) << update.err;
  EXPECT_EQ(update.out.rfind("Akcje\tPobrałem Wszystkie\nIndexy_GPW\tPobrałem Wszystkie\n"
                             "2 of 2 groups succeeded\nlog: ",
                             0),
            0u)
      << update.out;
  EXPECT_TRUE(fs::exists(DataDb("Akcje")));
  EXPECT_TRUE(fs::exists(DataDb("Indexy_GPW")));
  EXPECT_FALSE(fs::exists(DataDb("Fundusze_Inwestycyjne")));

  Outcome all = Run(server, "update --detailed");
  EXPECT_EQ(all.exitCode, 0) << all.err;
  EXPECT_NE(all.out.find("Akcje\tpobrałem Full\n"), std::string::npos) << all.out;
  EXPECT_NE(all.out.find("Fundusze_Inwestycyjne\tPobrałem Wszystkie\n"), std::string::npos)
      << all.out;
  EXPECT_NE(all.out.find("\n3 of 3 groups succeeded\n"), std::string::npos) << all.out;
  const std::string logPath = all.out.substr(all.out.find("log: ") + 5);
  EXPECT_NE(ReadHostFile(logPath.substr(0, logPath.size() - 1)).find("<P>Thread"),
            std::string::npos);
}

TEST_F(KvdataDownloadTest, UpdateFailsWhenAGroupFails) {
  DataServerProcess server({"--groups", "2", "--fault", "get_zip_dane_pro.php=status:500"});
  ASSERT_EQ(Run(server, "sync").exitCode, 0);
  Outcome update = Run(server, "update");
  EXPECT_EQ(update.exitCode, 1);
  EXPECT_NE(update.out.find("Akcje\tNie pobrałem wszystkich danych\n"), std::string::npos)
      << update.out;
  EXPECT_NE(update.out.find("\n1 of 2 groups succeeded\n"), std::string::npos) << update.out;
}

// --changed-only applies the updater's rule; without it every group is
// fetched again, as the setup fetches.
TEST_F(KvdataDownloadTest, UpdateChangedOnlyFetchesOnlyWhatTheServerChanged) {
  {
    DataServerProcess server({"--groups", "3"});
    ASSERT_EQ(Run(server, "sync").exitCode, 0);
    ASSERT_EQ(Run(server, "update").exitCode, 0);
  }
  DataServerProcess server({"--groups", "3", "--new-day", "Akcje:3"});
  Outcome changed = Run(server, "update --changed-only");
  EXPECT_EQ(changed.exitCode, 0) << changed.err;
  EXPECT_EQ(changed.out.rfind("Akcje\tpobrałem Full\n"
                              "Fundusze_Inwestycyjne\tDane aktualne, nie pobierałem\n"
                              "Indexy_GPW\tDane aktualne, nie pobierałem\n"
                              "3 of 3 groups succeeded\n",
                              0),
            0u)
      << changed.out;
  EXPECT_EQ(Requests(server, "get_zip_dane_pro.php"), 1);

  // A round with nothing new leaves every group's Indeks rows as they
  // were, not even written again (rows written anew would have new NRIds,
  // but for the last rows of the table).
  std::map<std::string, std::vector<std::string>> before;
  for (const char* group : {"Akcje", "Fundusze_Inwestycyjne", "Indexy_GPW"}) {
    before[group] = IndexRowsOf(group);
    ASSERT_FALSE(before[group].empty()) << group;
  }
  Outcome again = Run(server, "update --changed-only");
  EXPECT_EQ(again.exitCode, 0) << again.err;
  EXPECT_EQ(Requests(server, "get_zip_dane_pro.php"), 1);
  for (const auto& [group, rows] : before) EXPECT_EQ(IndexRowsOf(group), rows) << group;

  // Rows that differ from what the index and the data.db give are written
  // again as a full round writes them (with their summaries, a linked row
  // its parent's), though the archive is not fetched.
  for (const char* change : {"Update Indeks Set R7='0' Where GRP='Indexy_GPW' And G7<>''",
                             "Update Indeks Set FN='zmieniona' Where GRP='Indexy_GPW' And Lp In "
                             "(Select Min(Lp) From Indeks Where GRP='Indexy_GPW')"}) {
    SCOPED_TRACE(change);
    ChangeSettings(change);
    Outcome mended = Run(server, "update --changed-only");
    EXPECT_EQ(mended.exitCode, 0) << mended.err;
    EXPECT_NE(mended.out.find("Indexy_GPW\tDane aktualne, nie pobierałem\n"), std::string::npos)
        << mended.out;
    EXPECT_EQ(Requests(server, "get_zip_dane_pro.php"), 1);
    const std::vector<std::string> mendedRows = IndexRowsOf("Indexy_GPW");
    ASSERT_EQ(mendedRows.size(), before["Indexy_GPW"].size());
    for (std::size_t i = 0; i < mendedRows.size(); ++i) {
      // Every column as before the change (the rows were written anew, so
      // their NRIds may be others).
      const std::string& old = before["Indexy_GPW"][i];
      EXPECT_EQ(mendedRows[i].substr(mendedRows[i].find('|')), old.substr(old.find('|')));
    }
  }
  EXPECT_EQ(IndexRowsOf("Akcje"), before["Akcje"]);
  Outcome always = Run(server, "update");
  EXPECT_EQ(always.exitCode, 0) << always.err;
  EXPECT_EQ(Requests(server, "get_zip_dane_pro.php"), 4);
  EXPECT_EQ(Run(server, "update --changed-only --bogus").exitCode, 2);
}

// The demo data name an instrument in the archive by its Lp, so that the
// summary of each archive entry reaches the instrument's Indeks row: R9 and
// R10 its first and last day, R7 its last value, R8 its change; a linked
// instrument shows its parent's.
TEST_F(KvdataDownloadTest, EveryInstrumentsSummaryComesFromItsArchiveEntry) {
  DataServerProcess server({"--groups", "4", "--instruments", "5"});
  ASSERT_EQ(Run(server, "sync").exitCode, 0);
  ASSERT_EQ(Run(server, "update").exitCode, 0);
  db::TDISQLite3Database settings;
  ASSERT_TRUE(db::OpenSettingsForReading(
      settings, (Machine() / "drive_c/ProgramData/Kestrova/Settings/settings.db").string(), ""));
  int checked = 0, linked = 0;
  for (const char* group : {"Akcje", "Fundusze_Inwestycyjne", "Indexy_GPW", "NC"}) {
    // kvdata index: position, number, first, last, previous day, last value,
    // previous value, change.
    std::map<std::string, std::vector<std::string>> entries;
    std::istringstream lines(Run(server, "index '" + DataDb(group).string() + "'").out);
    for (std::string line; std::getline(lines, line);) {
      std::vector<std::string> f;
      std::istringstream fields(line);
      for (std::string field; std::getline(fields, field, '\t');) f.push_back(field);
      ASSERT_EQ(f.size(), 8u) << line;
      entries[f[1]] = f;
    }
    ASSERT_FALSE(entries.empty()) << group;
    db::TSQLiteTable rows(settings, "Select Lp, G7, R7, R8, R9, R10 From Indeks Where GRP=?1",
                          {group});
    for (; !rows.Eof(); rows.Next()) {
      const std::string lp = rows.FieldAsString("Lp");
      const std::string g7 = rows.FieldAsString("G7");
      SCOPED_TRACE(std::string(group) + " " + lp);
      const auto entry = entries.find(g7.empty() ? lp : g7);
      ASSERT_NE(entry, entries.end()) << "no archive entry for the instrument or its parent";
      const std::vector<std::string>& e = entry->second;
      EXPECT_EQ(rows.FieldAsString("R9"), e[2]);
      EXPECT_EQ(rows.FieldAsString("R10"), e[3]);
      EXPECT_NEAR(std::stod(rows.FieldAsString("R7")), std::stod(e[5]), 0.005);
      EXPECT_NEAR(std::stod(rows.FieldAsString("R8")), std::stod(e[7]), 0.005);
      ++checked;
      linked += !g7.empty();
    }
  }
  EXPECT_EQ(checked, 20);
  EXPECT_EQ(linked, 4);
}

TEST_F(KvdataDownloadTest, FilesBringsTheProgramFiles) {
  const fs::path components = dir_.Path() / "components";
  fs::create_directories(components);
  std::ofstream(components / "Licencja.txt") << "Umowa";
  std::ofstream(components / "dane.cfg") << "konfiguracja";
  DataServerProcess server({"--components", components.string()});
  Outcome files = Run(server, "files 'C:\\Program Files\\Norvik\\Kestrova'");
  EXPECT_EQ(files.exitCode, 0) << files.err;
  EXPECT_NE(files.out.find("Licencja.txt\tdownloaded\t"), std::string::npos) << files.out;
  EXPECT_EQ(ReadHostFile(Machine() / "drive_c/Program Files/Norvik/Kestrova/Licencja.txt"),
            "Umowa");
  EXPECT_EQ(ReadHostFile(Machine() / "drive_c/ProgramData/Kestrova/dane.cfg"), "konfiguracja");
  EXPECT_EQ(Run(server, "files /elsewhere").exitCode, 1);
}

}  // namespace
}  // namespace kestrova::net
