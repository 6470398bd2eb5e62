/*
 * Checks how settings.db is opened by two functions working on the same file. PrzygotujBaze opens
 * it without a key, fills in the schema and shows errors to the user; OtworzUstawienia first
 * brings the file to the encryption that the registry asks for and reports failure by its result
 * alone. Tests put the file in a starting state, open it through one or both, and close the
 * connections before the external sqlite3 or sqlcipher shell looks at it, so the outcome is judged
 * from the bytes on disk. Where both connections are open at once, they must see each other's rows
 * without lock errors.
 */
#include "db/settings_database.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "db/database_key.h"
#include "db/query_table.h"
#include "db/settings_location.h"
#include "db/statements.h"
#include "install/installation_settings.h"
#include "logs/download_log.h"
#include "logs/worker_log.h"
#include "platform/machine.h"
#include "platform/main_thread.h"
#include "platform/special_folders.h"
#include "settings_test_support.h"
#include "support/temporary_folder.h"

namespace kestrova::db {
namespace {

namespace fs = std::filesystem;
using test_support::CountTablesWith;
using test_support::ReadHostFile;
using test_support::RunShell;
using test_support::SettingsTest;

constexpr const char* kCurrentVersion = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

class SettingsDatabaseTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    dataDir_ = "C:\\ProgramData\\Kestrova\\";
    // Goes through the same path function as the downloader, so the fixture's file is the one
    // OtworzUstawienia finds from dataDir_.
    hostFile_ = platform::HostPath(DownloaderSettingsPath(dataDir_)).string();
    // Makes only the folder. A test that does not call MakeSettings starts without a settings.db.
    fs::create_directories(fs::path(hostFile_).parent_path());
  }

  // A settings file with one row in LstGrp, keyed with KEY (empty: plain).
  void MakeSettings(const std::string& key) {
    TDISQLite3Database db;
    db.SetDatabaseName(hostFile_);
    // The key has to be set before the file is created, so that its very first page is written
    // with it.
    db.SetPassword(key);
    db.CreateDatabase();
    // A single table, against the 19 that the shell counts after PrzygotujBaze: a count of 1 later
    // shows that no schema was added.
    db.Execute(
        "CREATE TABLE LstGrp (NRID INTEGER PRIMARY KEY, Name varchar(50));"
        "INSERT INTO LstGrp(Name) VALUES('Fundusze');");
  }

  // Null leaves the value absent, which is a different case from a value of "0".
  void WishEncryption(const char* value) {
    if (value) registry_.Set(platform::RootKey::CurrentUser, kCurrentVersion, "Encrypt", value);
  }

  // A Windows path ending in a backslash; DownloaderSettingsPath appends "Settings\settings.db" to
  // it.
  std::string dataDir_;
  // The same settings.db as a host path, for PrzygotujBaze, the shells and the file checks.
  std::string hostFile_;
};

TEST_F(SettingsDatabaseTest, PrzygotujBazeCreatesAPlainFileWithTheSchema) {
  TDISQLite3Database db;
  ASSERT_TRUE(PrzygotujBaze(db, hostFile_, &log_));
  EXPECT_TRUE(db.Connected());
  EXPECT_TRUE(user_.shown.empty());
  EXPECT_EQ(LogLines().front(), "Sprawdzam tabele");
  EXPECT_EQ(LogLines().back(), "Sprawdzilem tabele podstawowe");
  TSQLiteTable cache(db, "PRAGMA cache_size");
  EXPECT_EQ(cache.FieldAsString("cache_size"), "4000000");
  TSQLiteTable temp(db, "PRAGMA temp_store");
  EXPECT_EQ(temp.FieldAsString("temp_store"), "2");  // memory
  db.Close();
  // The plain sqlite3 shell cannot read an encrypted file, so this count proves both the missing
  // encryption and the finished schema.
  auto plain = CountTablesWith("sqlite3", hostFile_, "");
  EXPECT_EQ(plain.output, "19\n");
}

TEST_F(SettingsDatabaseTest, PrzygotujBazeOnAnEncryptedFileShowsTheErrorAndSkipsTheSchema) {
  MakeSettings(KluczBazy(install::InstallationSettings::OfThisProgram()));
  TDISQLite3Database db;
  std::string error;
  // PrzygotujBaze is given no key, so the engine cannot recognise the header of the keyed file.
  EXPECT_FALSE(PrzygotujBaze(db, hostFile_, &log_, &error));
  EXPECT_EQ(error, "file is encrypted or is not a database");
  ASSERT_EQ(user_.shown.size(), 1u);
  EXPECT_EQ(user_.shown[0].what, "error");
  // The user sees the Windows path, not the host path that was passed in.
  EXPECT_EQ(user_.shown[0].text,
            "file is encrypted or is not a database\r"
            "C:\\ProgramData\\Kestrova\\Settings\\settings.db");
  EXPECT_TRUE(LogLines().empty()) << "the schema check ran";
  db.Close();
  auto keyed = CountTablesWith("sqlcipher", hostFile_,
                               KluczBazy(install::InstallationSettings::OfThisProgram()));
  EXPECT_EQ(keyed.output, "1\n") << "the file was changed";
}

// The encryption policy: the file's state before, the registry wish, and
// whether the result is encrypted with KluczBazy.
struct Policy {
  const char* name;
  bool keyedBefore;
  const char* encrypt;  // the "Encrypt" value, null when absent
  // Follows from the wish alone: a keyed file becomes plain when the wish is anything but "1".
  bool keyedAfter;
};

class EncryptionPolicyTest : public SettingsDatabaseTest,
                             public ::testing::WithParamInterface<Policy> {};

TEST_P(EncryptionPolicyTest, TheFileEndsAsTheRegistryAsks) {
  const Policy& policy = GetParam();
  const std::string key = KluczBazy(install::InstallationSettings::OfThisProgram());
  // For KeyedWithAnotherWord the file starts keyed, "yes" does not count as a wish, and opening it
  // must rewrite it as plain.
  MakeSettings(policy.keyedBefore ? key : "");
  WishEncryption(policy.encrypt);

  TDISQLite3Database db;
  logs::WorkerLog log(nullptr, true, true);
  ASSERT_TRUE(OtworzUstawienia(db, dataDir_,
                               KluczBazy(install::InstallationSettings::OfThisProgram()), &log));
  EXPECT_EQ(db.HasPassword(), policy.keyedAfter);
  EXPECT_EQ(db.BusyTimeout(), 5000);
  // The row made before opening must survive the change of encryption in either direction.
  TSQLiteTable names(db, "SELECT Name FROM LstGrp");
  EXPECT_EQ(names.FieldAsString("Name"), "Fundusze");
  TSQLiteTable cache(db, "PRAGMA cache_size");
  EXPECT_EQ(cache.FieldAsString("cache_size"), "4000000");
  // Exclusive locking would keep the file locked between transactions and shut out the other
  // connection.
  TSQLiteTable locking(db, "PRAGMA locking_mode");
  EXPECT_EQ(locking.FieldAsString("locking_mode"), "normal");
  db.Close();
  EXPECT_TRUE(user_.shown.empty());

  // Opening with the key is not enough: both shells must also fail without it, which shows that
  // the pages on disk are really encrypted.
  if (policy.keyedAfter) {
    EXPECT_EQ(CountTablesWith("sqlcipher", hostFile_, key).output, "1\n");
    EXPECT_NE(CountTablesWith("sqlcipher", hostFile_, "").exitCode, 0);
    EXPECT_NE(CountTablesWith("sqlite3", hostFile_, "").exitCode, 0);
  } else {
    auto plain = CountTablesWith("sqlite3", hostFile_, "");
    EXPECT_EQ(plain.exitCode, 0) << plain.output;
    EXPECT_EQ(plain.output, "1\n");
  }
}

// The last argument turns each policy's name into the test's suffix, so names must be unique and
// hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(FourCases, EncryptionPolicyTest,
                         ::testing::Values(Policy{"PlainWithoutWish", false, nullptr, false},
                                           Policy{"PlainWishingEncryption", false, "1", true},
                                           Policy{"KeyedWithoutWish", true, nullptr, false},
                                           Policy{"KeyedWishingEncryption", true, "1", true},
                                           Policy{"KeyedWithAnotherWord", true, "yes", false},
                                           Policy{"PlainWithZero", false, "0", false}),
                         [](const auto& instance) { return std::string(instance.param.name); });

// A link in the place of settings.db or of its journal, to a file outside the
// machine, is never written through by either connection: the file is
// refused, the install log says so, and the host file stays as it was (a
// dangling link makes no file there).
TEST_F(SettingsDatabaseTest, ALinkInThePlaceOfSettingsOrItsJournalIsNeverWrittenThrough) {
  struct Case {
    const char* what;
    const char* linked;
    bool dangling;
    std::string hostBytes;  // what the host file holds
  } cases[] = {
      // An empty file is an empty database to the engine.
      {"settings.db", "settings.db", false, ""},
      {"a dangling settings.db", "settings.db", true, ""},
      {"its journal", "settings.db-journal", false, "host file"},
  };
  const fs::path settings = fs::path(hostFile_).parent_path();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing_support::TemporaryFolder outside("kv_outside_");
    // Clears the link and files of the round before; remove_all deletes a link itself and not its
    // target.
    fs::remove_all(settings);
    fs::create_directories(settings);
    // In the journal case settings.db is a real, valid file, so the refusal can only come from the
    // linked journal.
    if (std::string(c.linked) != "settings.db") MakeSettings("");
    const fs::path target = outside.Path() / "host.db";
    if (!c.dangling) testing_support::WriteHostFile(target, c.hostBytes);
    fs::create_symlink(target, settings / c.linked);
    // Empties the log, so that the front line checked below belongs to this round.
    log_.SetLines({});

    TDISQLite3Database db;
    EXPECT_FALSE(PrzygotujBaze(db, hostFile_, &log_));
    EXPECT_FALSE(db.Connected());
    TDISQLite3Database worker;
    EXPECT_FALSE(OtworzUstawienia(
        worker, dataDir_, KluczBazy(install::InstallationSettings::OfThisProgram()), nullptr));
    EXPECT_FALSE(worker.Connected());
    if (c.dangling) {
      EXPECT_FALSE(fs::exists(target));
    } else {
      EXPECT_TRUE(ReadHostFile(target) == c.hostBytes);
    }
    EXPECT_TRUE(fs::is_symlink(settings / c.linked));
    // The line names settings.db even when the journal is the link. The empty check keeps front()
    // from being called on an empty list.
    EXPECT_EQ(LogLines().empty() ? std::string() : LogLines().front(),
              "Nie otwieram dowiązania ! - C:\\ProgramData\\Kestrova\\Settings\\settings.db");
  }
}

TEST_F(SettingsDatabaseTest, OtworzUstawieniaCreatesAMissingFile) {
  WishEncryption("1");
  TDISQLite3Database db;
  ASSERT_TRUE(OtworzUstawienia(db, dataDir_,
                               KluczBazy(install::InstallationSettings::OfThisProgram()), nullptr));
  // OtworzUstawienia adds no schema, so this table is the only one counted below. Writing it also
  // puts the first pages, already keyed, into the file.
  db.Execute("CREATE TABLE t(a);");
  db.Close();
  EXPECT_EQ(CountTablesWith("sqlcipher", hostFile_,
                            KluczBazy(install::InstallationSettings::OfThisProgram()))
                .output,
            "1\n");
}

TEST_F(SettingsDatabaseTest, OtworzUstawieniaFailsSilentlyOnAFileOfAnotherKey) {
  MakeSettings("INNY-KLUCZ");
  TDISQLite3Database db;
  // This overload takes the host path and a function that answers the wish, here "1", so the
  // registry plays no part.
  EXPECT_FALSE(OtworzUstawienia(db, hostFile_,
                                KluczBazy(install::InstallationSettings::OfThisProgram()),
                                [](const std::string&) { return "1"; }));
  EXPECT_TRUE(user_.shown.empty());
  db.Close();
  // The file must still open with its own key: a failed opening may not convert or damage it.
  EXPECT_EQ(CountTablesWith("sqlcipher", hostFile_, "INNY-KLUCZ").output, "1\n");
}

TEST_F(SettingsDatabaseTest, ABrokenHiveReadsAsNoWishAndIsLoggedInDetail) {
  MakeSettings(KluczBazy(install::InstallationSettings::OfThisProgram()));
  registry_.SetBroken(platform::RootKey::CurrentUser, true);
  platform::QueuedMainThread mainThread;
  logs::DownloadLog file("C:\\download.xml", mainThread);
  logs::WorkerLog detailed(&file, true, false);
  logs::WorkerLog silent(&file, false, false);

  TDISQLite3Database db;
  ASSERT_TRUE(OtworzUstawienia(db, dataDir_,
                               KluczBazy(install::InstallationSettings::OfThisProgram()), &silent));
  EXPECT_FALSE(db.HasPassword()) << "no wish read, so the file is made plain";
  // Has to come before the detailed reader runs, because that one creates the log file.
  EXPECT_FALSE(fs::exists(platform::HostPath("C:\\download.xml")));
  // The failed read gives an empty wish, the same as an absent value, and leaves an EXCEPT line in
  // the detailed log.
  EXPECT_EQ(EncryptWishReader(&detailed)("Encrypt"), "");
  std::string logged = ReadHostFile(platform::HostPath("C:\\download.xml"));
  EXPECT_NE(logged.find("EXCEPT Line 1201: "), std::string::npos) << logged;
}

TEST_F(SettingsDatabaseTest, PolishTextCrossesBetweenTheTwoConnectionsByteForByte) {
  TDISQLite3Database wizard, worker;
  ASSERT_TRUE(PrzygotujBaze(wizard, hostFile_, &log_));
  ASSERT_TRUE(OtworzUstawienia(worker, dataDir_,
                               KluczBazy(install::InstallationSettings::OfThisProgram()), nullptr));
  const std::string name = "Akcje zagraniczne – Łódź, Gdańsk i Kraków (żółte)";
  downloader::WykonajSQL(worker, "INSERT INTO LstGrp(Name, G3) VALUES(?1, ?2);",
                         {name, std::string("ąęść")});
  // The name is also bound as a search value, so the row is found only if both connections encode
  // text alike.
  TSQLiteTable read(wizard, "SELECT Name, G3 FROM LstGrp WHERE Name = ?1", {name});
  ASSERT_EQ(read.RowCount(), 1u);
  EXPECT_EQ(read.FieldAsString("Name"), name);
  EXPECT_EQ(read.FieldAsString("G3"), "ąęść");
  wizard.Close();
  worker.Close();
  auto hex = RunShell("sqlite3", hostFile_, "SELECT hex(G3) FROM LstGrp;\n");
  // The text is stored in Windows-1250, one byte a letter: ą is B9, ę is EA, ś is 9C and ć is E6.
  // UTF-8 would give eight bytes.
  EXPECT_EQ(hex.output, "B9EA9CE6\n");
}

TEST_F(SettingsDatabaseTest, AWriterAndAReaderOnTwoThreadsDoNotMeetALockedFile) {
  TDISQLite3Database wizard, worker;
  ASSERT_TRUE(PrzygotujBaze(wizard, hostFile_, &log_));
  ASSERT_TRUE(OtworzUstawienia(worker, dataDir_,
                               KluczBazy(install::InstallationSettings::OfThisProgram()), nullptr));
  EXPECT_EQ(wizard.BusyTimeout(), kInterfaceBusyTimeoutMs);
  EXPECT_EQ(worker.BusyTimeout(), kDownloaderBusyTimeoutMs);
  constexpr int kRounds = 20, kRowsPerRound = 250;
  std::atomic<bool> writing{true};
  // Failures on the writer's thread are only counted there and checked after the join.
  std::atomic<int> failedCommits{0}, failedInserts{0};
  std::thread downloader([&] {
    for (int round = 0; round < kRounds; ++round) {
      worker.StartTransaction();
      for (int i = 0; i < kRowsPerRound; ++i) {
        if (!WykonajSQL(worker, "INSERT INTO Indeks(GRP, PLK) VALUES(?1, ?2);",
                        {std::string("Akcje"), std::to_string(i)})) {
          ++failedInserts;
        }
      }
      // An exception leaving the thread function would end the whole test program, so it is caught
      // and counted.
      try {
        worker.Commit();
      } catch (const DatabaseError&) {
        ++failedCommits;
      }
    }
    writing = false;
  });
  int reads = 0;
  // The second condition ensures at least one read even if the writer finishes before the loop
  // starts.
  while (writing || reads == 0) {
    TSQLiteTable count(wizard, "SELECT count(*) AS n FROM Indeks");
    EXPECT_FALSE(count.Incomplete());
    ListaTabel(wizard);
    ++reads;
  }
  downloader.join();
  EXPECT_EQ(failedInserts, 0);
  EXPECT_EQ(failedCommits, 0);
  // front() is evaluated only when the check fails, and then the list is not empty.
  EXPECT_TRUE(user_.shown.empty()) << user_.shown.front().text;
  TSQLiteTable count(wizard, "SELECT count(*) AS n FROM Indeks");
  // 20 rounds of 250 rows make 5000; a lost commit would leave the count short by 250.
  EXPECT_EQ(count.FieldAsString("n"), std::to_string(kRounds * kRowsPerRound));
}

TEST_F(SettingsDatabaseTest, NeitherThePassPhraseNorTheKeyIsLogged) {
  MakeSettings("");
  WishEncryption("1");
  TDISQLite3Database worker, wizard;
  ASSERT_TRUE(OtworzUstawienia(worker, dataDir_,
                               KluczBazy(install::InstallationSettings::OfThisProgram()), nullptr));
  worker.Close();
  // Fails because the worker has just encrypted the file. The error shown to the user is then
  // among the texts searched for the key and the phrase.
  EXPECT_FALSE(PrzygotujBaze(wizard, hostFile_, &log_));
  const std::string key = KluczBazy(install::InstallationSettings::OfThisProgram());
  const std::string phrase = install::InstallationSettings::OfThisProgram().hasloBazy;
  for (const auto& line : LogLines()) {
    EXPECT_EQ(line.find(key), std::string::npos) << line;
    EXPECT_EQ(line.find(phrase), std::string::npos) << line;
  }
  for (const auto& shown : user_.shown) {
    EXPECT_EQ(shown.text.find(key), std::string::npos);
    EXPECT_EQ(shown.text.find(phrase), std::string::npos);
  }
}

TEST_F(SettingsDatabaseTest, TheTwoThreadsNameTheSameFile) {
  const std::string folder =
      platform::ShellFolder(platform::RootKey::LocalMachine, "Common AppData").value_or("?");
  // Each side works out the path by its own function; if they differed, the wizard and the
  // downloader would use separate files.
  EXPECT_EQ(InterfaceSettingsPath(), DownloaderSettingsPath(folder + "\\Kestrova\\"));
  EXPECT_EQ(DownloaderSettingsPath("C:\\ProgramData\\Kestrova\\"),
            "C:\\ProgramData\\Kestrova\\Settings\\settings.db");
}

TEST_F(SettingsDatabaseTest, TheWizardsConnectionOpensAtTheCommonDataFolder) {
  const fs::path host = platform::HostPath(InterfaceSettingsPath());
  fs::create_directories(host.parent_path());
  TDISQLite3Database wizard;
  // This overload takes no path and has to find the file by itself, which the DatabaseName check
  // confirms.
  ASSERT_TRUE(PrzygotujBaze(wizard, &log_));
  EXPECT_TRUE(wizard.Connected());
  EXPECT_EQ(fs::path(wizard.DatabaseName()), host);
  wizard.Close();  // as KoniecPobierania does
  EXPECT_EQ(CountTablesWith("sqlite3", host, "").output, "19\n");
}

}  // namespace
}  // namespace kestrova::db
