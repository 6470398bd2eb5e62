// A settings.db keyed elsewhere: Debian's sqlcipher shell made it when the
// tests were built (db/data/keyed_settings.sql). The downloader's connection,
// on whichever host the product was built for, opens it with that key and
// leaves it as the "Encrypt" wish asks, its rows and text bytes kept.
#include <gtest/gtest.h>

#include <string>

#include "db/query_table.h"
#include "db/settings_database.h"
#include "db/settings_location.h"
#include "logs/worker_log.h"
#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/resources.h"
#include "settings_test_support.h"
#include "support/host_files.h"

namespace kestrova::db {
namespace {

namespace fs = std::filesystem;

constexpr const char* kShellKey = "0D5A1E7C3B9F44A2B8E6C1D07F3A925E";
constexpr const char* kDataDir = "C:\\ProgramData\\Kestrova\\";
constexpr const char* kCurrentVersion = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
const std::string kPlainHeader("SQLite format 3\0", 16);

class SettingsInteropTest : public test_support::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    hostFile_ = platform::HostPath(DownloaderSettingsPath(kDataDir));
    fs::create_directories(hostFile_.parent_path());
    const std::optional<std::string_view> bytes = platform::FindResource("KEYEDSETTINGS");
    ASSERT_TRUE(bytes) << "the keyed settings.db is not built in";
    ASSERT_NE(bytes->substr(0, 16), kPlainHeader) << "the shell made a plain file";
    testing_support::WriteHostFile(hostFile_, std::string(*bytes));
  }

  /// The group row of the file, opened as the downloader opens it.
  std::string GroupRow(TDISQLite3Database& db) {
    TSQLiteTable rows(db, "SELECT Name, G3 FROM LstGrp WHERE WL = 1");
    return rows.FieldAsString("Name") + "|" + rows.FieldAsString("G3");
  }

  /// Opens the file as the downloader does with the "Encrypt" wish ENCRYPT
  /// (null: none) and checks it ends keyed with its key when KEYED_AFTER,
  /// plain otherwise, its row kept either way.
  void OpenWithTheWish(const char* encrypt, bool keyedAfter) {
    if (encrypt) registry_.Set(platform::RootKey::CurrentUser, kCurrentVersion, "Encrypt", encrypt);
    {
      TDISQLite3Database db;
      logs::WorkerLog log(nullptr, true, true);
      ASSERT_TRUE(OtworzUstawienia(db, kDataDir, kShellKey, &log));
      EXPECT_EQ(db.HasPassword(), keyedAfter);
      EXPECT_EQ(GroupRow(db), "Fundusze|Złoty");
    }
    EXPECT_EQ(testing_support::ReadHostFile(hostFile_).substr(0, 16) != kPlainHeader, keyedAfter);
    // Opened again as it now stands; another key never opens a keyed file.
    TDISQLite3Database again;
    logs::WorkerLog log(nullptr, true, true);
    ASSERT_TRUE(OtworzUstawienia(again, kDataDir, kShellKey, &log));
    EXPECT_EQ(GroupRow(again), "Fundusze|Złoty");
    again.Close();
    if (keyedAfter) {
      TDISQLite3Database other;
      EXPECT_FALSE(OtworzUstawienia(other, platform::PathText(hostFile_), "INNY-KLUCZ",
                                    [](const std::string&) { return "1"; }));
    }
  }

  fs::path hostFile_;
};

TEST_F(SettingsInteropTest, WishingEncryptionItOpensWithItsKeyAndStaysKeyed) {
  OpenWithTheWish("1", true);
}

TEST_F(SettingsInteropTest, WithoutTheWishItOpensWithItsKeyAndBecomesPlain) {
  OpenWithTheWish(nullptr, false);
}

}  // namespace
}  // namespace kestrova::db
