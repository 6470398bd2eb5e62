// kvdata settings FILE, run as support staff run it.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kestrova::tools {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int exitCode = -1;
  std::string out;
  std::string err;
};

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class KvdataSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("kvdata_settings_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
            "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Runs a command line in the test's directory with a machine root of its own.
  Outcome Shell(const std::string& command) {
    const std::string line = "cd " + Quote(dir_.string()) + " && KESTROVA_ROOT=" +
                             Quote((dir_ / "machine").string()) + " KESTROVA_ASSUME=no " +
                             command + " >out.txt 2>err.txt";
    Outcome run;
    int status = std::system(line.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadAll(dir_ / "out.txt");
    run.err = ReadAll(dir_ / "err.txt");
    return run;
  }

  Outcome Kvdata(const std::string& args) {
    return Shell(Quote(std::string(KESTROVA_BIN_DIR) + "/kvdata") + " settings " + args);
  }

  fs::path dir_;
};

TEST_F(KvdataSettingsTest, ANewFileGetsTheWholeSchema) {
  Outcome run = Kvdata("settings.db");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "Sprawdzam tabele\nSprawdzilem tabele podstawowe\n");
  Outcome tables = Shell("sqlite3 settings.db \"SELECT count(*) FROM sqlite_master WHERE type='table';\"");
  EXPECT_EQ(tables.out, "19\n");
}

TEST_F(KvdataSettingsTest, AnOldFileIsBroughtUpToDateAndKeepsItsRows) {
  Outcome made = Shell(
      "sqlite3 old.db \"CREATE TABLE Pliki ([Id] INTEGER PRIMARY KEY,[Nazwa] varchar(50));"
      " INSERT INTO Pliki(Nazwa) VALUES('Kestro.zip');\"");
  ASSERT_EQ(made.exitCode, 0) << made.err;
  Outcome run = Kvdata("old.db");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  Outcome columns = Shell("sqlite3 old.db \"SELECT group_concat(name, ',') FROM pragma_table_info('Pliki');"
                      " SELECT Nazwa || '|' || NRID || '|' || Del FROM Pliki;\"");
  EXPECT_EQ(columns.out, "Id,Nazwa,NRID,Size,MD5,Del\nKestro.zip||\n");
}

TEST_F(KvdataSettingsTest, AFileThatCannotBeReadEndsWithTheEnginesMessage) {
  Outcome made = Shell("printf \"PRAGMA key='ABC';\\nCREATE TABLE t(a);\\n\" | sqlcipher secret.db");
  ASSERT_EQ(made.exitCode, 0) << made.err;
  Outcome run = Kvdata("secret.db");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("file is encrypted or is not a database"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("secret.db"), std::string::npos) << run.err;
}

TEST_F(KvdataSettingsTest, WithoutAFileItShowsItsUsage) {
  Outcome run = Kvdata("");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("usage: kvdata settings FILE"), std::string::npos);
}

}  // namespace
}  // namespace kestrova::tools
