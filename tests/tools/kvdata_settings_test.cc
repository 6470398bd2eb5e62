// kvdata settings FILE, run as support staff run it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "db/sqlite_connection.h"

namespace kestrova::tools {
namespace {

namespace fs = std::filesystem;

// Runs the settings command of kvdata on SQLite files and checks how it creates, upgrades or
// refuses them. Each test gets a folder of its own, and its commands run there through one shell
// helper that captures the exit code and both outputs. The sqlite3 and sqlcipher programs prepare
// files and inspect the results independently of the tool. The last tests take away write access
// or hold a lock to see that the check fails visibly.
struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Inside single quotes the shell changes nothing, so just the quote itself needs care: it closes
// the string, adds an escaped quote and opens it again. it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A file that cannot be opened reads as an empty string, without an error.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class KvdataSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name and the process id keep tests that run at the same time apart. A folder left
    // by an earlier process with the same id is removed first.
    dir_ = fs::temp_directory_path() /
           ("kvdata_settings_" +
            std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
            std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    // The overload with an error code does not throw when something cannot be removed.
    fs::remove_all(dir_, ec);
  }

  // Runs a command line in the test's directory with a machine root of its own.
  Outcome Shell(const std::string& command) {
    // The variables apply to the first program of the command and the redirections to the last, so
    // a command may be a pipeline but not a list joined by && or a semicolon.
    const std::string line = "cd " + Quote(dir_.string()) +
                             " && KESTROVA_ROOT=" + Quote((dir_ / "machine").string()) +
                             " KESTROVA_ASSUME=no " + command + " >out.txt 2>err.txt";
    Outcome run;
    int status = std::system(line.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(dir_ / "out.txt");
    run.err = ReadAll(dir_ / "err.txt");
    return run;
  }

  // The arguments are not quoted here. An empty string therefore passes no file at all, which the
  // usage test relies on.
  Outcome Kvdata(const std::string& args) {
    return Shell(Quote(std::string(KESTROVA_BIN_DIR) + "/kvdata") + " settings " + args);
  }

  fs::path dir_;
};

TEST_F(KvdataSettingsTest, ANewFileGetsTheWholeSchema) {
  Outcome run = Kvdata("settings.db");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "Sprawdzam tabele\nSprawdzilem tabele podstawowe\n");
  Outcome tables =
      Shell("sqlite3 settings.db \"SELECT count(*) FROM sqlite_master WHERE type='table';\"");
  // sqlite_master also lists tables that SQLite makes for itself, so any of those count towards
  // the 19.
  EXPECT_EQ(tables.out, "19\n");
}

TEST_F(KvdataSettingsTest, AnOldFileIsBroughtUpToDateAndKeepsItsRows) {
  Outcome made = Shell(
      "sqlite3 old.db \"CREATE TABLE Pliki ([Id] INTEGER PRIMARY KEY,[Nazwa] varchar(50));"
      " INSERT INTO Pliki(Nazwa) VALUES('Kestro.zip');\"");
  ASSERT_EQ(made.exitCode, 0) << made.err;
  Outcome run = Kvdata("old.db");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  Outcome columns = Shell(
      "sqlite3 old.db \"SELECT group_concat(name, ',') FROM pragma_table_info('Pliki');"
      " SELECT Nazwa || '|' || NRID || '|' || Del FROM Pliki;\"");
  // The new columns follow the old ones. In SQL, joining with NULL gives NULL, so the line
  // "Kestro.zip||" proves that NRID and Del of the old row are empty strings.
  EXPECT_EQ(columns.out, "Id,Nazwa,NRID,Size,MD5,Del\nKestro.zip||\n");
}

TEST_F(KvdataSettingsTest, AFileThatCannotBeReadEndsWithTheEnginesMessage) {
  Outcome made =
      Shell("printf \"PRAGMA key='ABC';\\nCREATE TABLE t(a);\\n\" | sqlcipher secret.db");
  ASSERT_EQ(made.exitCode, 0) << made.err;
  Outcome run = Kvdata("secret.db");
  EXPECT_EQ(run.exitCode, 1);
  // Not even the first progress line appears, so the tool gave up before the check began.
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("file is encrypted or is not a database"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("secret.db"), std::string::npos) << run.err;
}

TEST_F(KvdataSettingsTest, WithoutAFileItShowsItsUsage) {
  Outcome run = Kvdata("");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("usage: kvdata settings FILE"), std::string::npos);
}

// A settings file that needs the upgrade but cannot be written (the file or
// its folder is read-only for the user who runs the tool): the check fails
// and the tool says so. Root may write anything, so the tool then runs as
// an unprivileged user.
TEST_F(KvdataSettingsTest, AFileThatCannotBeBroughtUpToDateEndsWithFailure) {
  const std::string asUser =
      ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
  // The unprivileged user needs to enter this folder and create the machine root in it.
  fs::permissions(dir_, fs::perms::all);
  const struct {
    const char* folder;
    fs::perms folderPerms;
    fs::perms filePerms;
  } cases[] = {
      {"read_only_file", fs::perms::all,
       fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read},
      {"read_only_folder",
       fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
           fs::perms::others_read | fs::perms::others_exec,
       fs::perms::all},
  };
  for (const auto& c : cases) {
    const std::string file = std::string(c.folder) + "/old.db";
    fs::create_directories(dir_ / c.folder);
    Outcome made = Shell("sqlite3 " + file +
                         " \"CREATE TABLE Pliki ([Id] INTEGER PRIMARY KEY,[Nazwa] varchar(50));\"");
    ASSERT_EQ(made.exitCode, 0) << made.err;
    // The modes are set after sqlite3 has made the table, which itself needs write access.
    fs::permissions(dir_ / file, c.filePerms);
    fs::permissions(dir_ / c.folder, c.folderPerms);
    const std::string before = ReadAll(dir_ / file);

    Outcome run =
        Shell(asUser + Quote(std::string(KESTROVA_BIN_DIR) + "/kvdata") + " settings " + file);
    EXPECT_EQ(run.exitCode, 1) << c.folder << ": " << run.out << run.err;
    EXPECT_NE(run.out.find("Nie utworzyłem tabeli Nad : "), std::string::npos)
        << c.folder << ": " << run.out;
    EXPECT_NE(run.err.find("statement(s) of the check failed"), std::string::npos)
        << c.folder << ": " << run.err;
    EXPECT_EQ(ReadAll(dir_ / file), before) << c.folder;
    // Opens the folder again so that TearDown can delete what is in it.
    fs::permissions(dir_ / c.folder, fs::perms::all);
  }
}

// Another program keeps a write lock on the file: the tool waits out the
// busy timeout once, ends the check there and fails.
TEST_F(KvdataSettingsTest, AFileLockedByAnotherProgramEndsTheCheckAtTheFirstLock) {
  db::TDISQLite3Database holder;
  holder.SetDatabaseName((dir_ / "locked.db").string());
  holder.CreateDatabase();
  // BEGIN IMMEDIATE takes the write lock at once, without any change. Others may still read, so
  // the tool can open the file and fails at its first write.
  holder.Execute("BEGIN IMMEDIATE;");

  Outcome run = Kvdata("locked.db");
  EXPECT_EQ(run.exitCode, 1) << run.err;
  // One failure line and no more: a check that went on would print a line for the next table too.
  EXPECT_EQ(run.out,
            "Sprawdzam tabele\nNie utworzyłem tabeli Nad : database is locked\n"
            "Sprawdzilem tabele podstawowe\n");
  EXPECT_NE(run.err.find("the check stopped at the first lock"), std::string::npos) << run.err;
  // The lock has to last until the tool has ended, so it is released here and not earlier.
  holder.Execute("ROLLBACK;");
}

}  // namespace
}  // namespace kestrova::tools
