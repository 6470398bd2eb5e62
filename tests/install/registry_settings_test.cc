// The product key's access routines, the downloader's registry read and the
// removal of a registry subtree.
#include "install/registry_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "install/registry_tree.h"
#include "logs/download_log.h"
#include "logs/install_log.h"
#include "logs/worker_log.h"
#include "platform/facilities.h"
#include "platform/machine.h"
#include "platform/main_thread.h"
#include "platform/run_incidents.h"
#include "platform/system_clock.h"
#include "platform/text_encoding.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/memory_registry.h"
#include "support/temporary_folder.h"

namespace kestrova::install {
namespace {

namespace fs = std::filesystem;
using platform::MemoryRegistry;
using platform::RegistryValue;
using platform::RootKey;

constexpr const char* kProduct = "SOFTWARE\\Norvik\\Kestrova\\";
// Compared with entire log lines, so any change to the logged message must be made here too.
constexpr const char* kReadError = "Bląd odczytu danych z rejestru";
constexpr const char* kWindowsKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

class RegistrySettingsTest : public ::testing::Test {
 protected:
  RegistrySettingsTest() { log_.SetLines({}); }
  const std::vector<std::string>& LogLines() { return log_.Lines(); }

  /// The run's incidents, which its install log names.
  platform::RunIncidents incidents_;
  platform::ScopedRunIncidents boundIncidents_{incidents_};
  logs::InstallLog log_{&incidents_};
  MemoryRegistry registry_;
  platform::FakeClock clock_;
  platform::ScopedFacilities scoped_{{.registry = &registry_, .clock = &clock_}};
};

TEST_F(RegistrySettingsTest, ReadGivesTheMachineValueOrEmpty) {
  // On a machine without the product the version reads empty, silently.
  EXPECT_EQ(CzytajUstawienie(kProduct, "Wersja", &log_), "");
  registry_.Set(RootKey::CurrentUser, kProduct, "Wersja", "99");  // another hive
  EXPECT_EQ(CzytajUstawienie(kProduct, "Wersja", &log_), "");
  registry_.Set(RootKey::LocalMachine, kProduct, "Wersja", "82");
  EXPECT_EQ(CzytajUstawienie(kProduct, "Wersja", &log_), "82");
  EXPECT_EQ(CzytajUstawienie(kProduct, "Katalog", &log_), "");
  EXPECT_TRUE(LogLines().empty());
}

TEST_F(RegistrySettingsTest, ReadFailureWritesOneInstallLogLine) {
  registry_.WriteValue(RootKey::LocalMachine, kProduct, "Wersja", RegistryValue::Dword(82));
  EXPECT_EQ(CzytajUstawienie(kProduct, "Wersja", &log_), "");  // not a string
  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_EQ(LogLines()[0], kReadError);

  registry_.SetBroken(RootKey::LocalMachine, true);
  EXPECT_EQ(CzytajUstawienie(kProduct, "Katalog", &log_), "");
  ASSERT_EQ(LogLines().size(), 2u);
  EXPECT_EQ(LogLines()[1], kReadError);
  EXPECT_EQ(clock_.beeps, 0);
}

TEST_F(RegistrySettingsTest, WritesGoToTheirHivesAndReplace) {
  ZapiszUstawienie("Katalog", "C:\\Program Files\\Norvik\\Kestrova\\");
  ZapiszUstawienieUzytkownika("Katalog", "C:\\ProgramData\\Kestrova\\");
  ZapiszUstawienie("PE", "1");
  ZapiszUstawienie("PE", "0");
  EXPECT_EQ(registry_.ReadValue(RootKey::LocalMachine, kProduct, "Katalog"),
            RegistryValue::String("C:\\Program Files\\Norvik\\Kestrova\\"));
  EXPECT_EQ(registry_.ReadValue(RootKey::CurrentUser, kProduct, "Katalog"),
            RegistryValue::String("C:\\ProgramData\\Kestrova\\"));
  EXPECT_EQ(CzytajUstawienie(kProduct, "PE", &log_), "0");
  EXPECT_EQ(clock_.beeps, 0);
}

TEST_F(RegistrySettingsTest, RefusedWriteBeepsOnceAndGoesOn) {
  // Only the machine hive refuses writes. The first call therefore beeps and leaves no key behind,
  // while the later user write succeeds and the count stays at 1.
  registry_.SetWritable(RootKey::LocalMachine, false);
  EXPECT_NO_THROW(ZapiszUstawienie("Wersja", "82"));
  EXPECT_EQ(clock_.beeps, 1);
  EXPECT_FALSE(registry_.KeyExists(RootKey::LocalMachine, kProduct));
  ZapiszUstawienieUzytkownika("DirInfo", "Data");
  EXPECT_EQ(clock_.beeps, 1);
  EXPECT_EQ(registry_.ReadValue(RootKey::CurrentUser, kProduct, "DirInfo"),
            RegistryValue::String("Data"));
  EXPECT_TRUE(LogLines().empty());  // not reported
}

// The downloader's read, with a real download log on a machine root.
class CzytajRejestrTest : public RegistrySettingsTest {
 protected:
  void SetUp() override {
    RegistrySettingsTest::SetUp();
    oldRoot_ = platform::Machine::UseRoot(root_);
    fs::create_directories(root_ / "drive_c");
  }
  void TearDown() override {
    platform::Machine::UseRoot(oldRoot_);
    RegistrySettingsTest::TearDown();
  }
  std::string LogText() {
    std::ifstream in(root_ / "drive_c" / "download.log", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return platform::Cp1250ToUtf8(text.str());
  }

  testing_support::TemporaryFolder folder_{"kv_czytaj_"};
  const fs::path& root_ = folder_.Path();
  fs::path oldRoot_;
  platform::QueuedMainThread mainThread_;
  logs::DownloadLog downloadLog_{"C:\\download.log", mainThread_};
};

TEST_F(CzytajRejestrTest, ReadsTheUsersWindowsKeyAsAnsiText) {
  logs::WorkerLog log(&downloadLog_, true, true);
  registry_.Set(RootKey::CurrentUser, kWindowsKey, "Encrypt", "1");
  // The text passes through Windows-1250 on its way out: the Polish letters and the euro sign have
  // places there and survive, while the arrow comes back as a question mark.
  registry_.Set(RootKey::CurrentUser, kWindowsKey, "Nazwa", "Zażółć €→");
  EXPECT_EQ(CzytajRejestr("Encrypt", &log), "1");
  EXPECT_EQ(CzytajRejestr("encrypt", &log), "1");
  EXPECT_EQ(CzytajRejestr("Nazwa", &log), "Zażółć €?");  // the arrow is not in Windows-1250
  EXPECT_EQ(CzytajRejestr("Missing", &log), "");
  EXPECT_EQ(LogText(), "");
}

TEST_F(CzytajRejestrTest, CreatesAMissingKey) {
  logs::WorkerLog log(&downloadLog_, true, true);
  // The read is not free of side effects: when the key is missing it creates it, returns empty
  // text and logs nothing.
  EXPECT_EQ(CzytajRejestr("Encrypt", &log), "");
  EXPECT_TRUE(registry_.KeyExists(RootKey::CurrentUser, kWindowsKey));
  EXPECT_EQ(LogText(), "");
}

TEST_F(CzytajRejestrTest, FailureIsLoggedOnlyInTheDetailedLog) {
  registry_.SetBroken(RootKey::CurrentUser, true);
  logs::WorkerLog quiet(&downloadLog_, false, true);
  EXPECT_EQ(CzytajRejestr("Encrypt", &quiet), "");
  EXPECT_EQ(LogText(), "");
  // A null log is accepted; the failure then yields only the empty result.
  EXPECT_EQ(CzytajRejestr("Encrypt", nullptr), "");

  logs::WorkerLog detailed(&downloadLog_, true, false);
  EXPECT_EQ(CzytajRejestr("Encrypt", &detailed), "");
  std::string text = LogText();
  EXPECT_NE(text.find("EXCEPT Line 1201: "), std::string::npos) << text;
  // Equal first and last positions mean a single occurrence. Two npos results would be equal as
  // well, so the check above is needed first.
  EXPECT_EQ(text.find("EXCEPT Line 1201: "), text.rfind("EXCEPT Line 1201: ")) << text;
}

class UsunKluczRejestruTest : public RegistrySettingsTest {
 protected:
  void SetUp() override {
    RegistrySettingsTest::SetUp();
    registry_.Set(RootKey::ClassesRoot, "Kestrova_Portfel", "", "Portfel Kestrova");
    registry_.Set(RootKey::ClassesRoot, "Kestrova_Portfel\\DefaultIcon", "", "C:\\K\\Kestro.exe,0");
    registry_.Set(RootKey::ClassesRoot, "Kestrova_Portfel\\shell\\open\\command", "",
                  "\"C:\\K\\Kestro.exe\" \"%1\"");
    registry_.Set(RootKey::ClassesRoot, ".kvi", "", "Kestrova_Portfel");
  }
};

TEST_F(UsunKluczRejestruTest, DeletesTheWholeSubtree) {
  EXPECT_TRUE(UsunKluczRejestru(RootKey::ClassesRoot, "Kestrova_Portfel"));
  // On Windows the classes root presents the machine's SOFTWARE\Classes, so the removal is checked
  // through that path as well.
  EXPECT_FALSE(registry_.KeyExists(RootKey::LocalMachine, "SOFTWARE\\Classes\\Kestrova_Portfel"));
  EXPECT_TRUE(registry_.KeyExists(RootKey::ClassesRoot, ".kvi"));
}

TEST_F(UsunKluczRejestruTest, MissingKeyOrRootGivesFalse) {
  // Drops the writes recorded by SetUp, leaving only what the removal calls ask for.
  registry_.ClearChanges();
  EXPECT_FALSE(UsunKluczRejestru(RootKey::ClassesRoot, ".kvs"));
  // An empty path would mean the root itself, so it must be turned down and leave .kvi in place.
  EXPECT_FALSE(UsunKluczRejestru(RootKey::ClassesRoot, ""));
  EXPECT_TRUE(registry_.KeyExists(RootKey::ClassesRoot, ".kvi"));
  for (const auto& change : registry_.Changes()) {
    EXPECT_NE(change.operation, MemoryRegistry::Operation::DeleteValue);
  }
}

TEST_F(UsunKluczRejestruTest, RefusedDeletionClearsValuesDepthFirstAndNeverRaises) {
  registry_.SetWritable(RootKey::ClassesRoot, false);
  registry_.ClearChanges();
  EXPECT_FALSE(UsunKluczRejestru(RootKey::ClassesRoot, "Kestrova_Portfel"));
  EXPECT_TRUE(registry_.KeyExists(RootKey::ClassesRoot, "Kestrova_Portfel"));

  // The first whole-subtree attempt, then the key's own values, then each
  // subkey in turn by the same procedure; every attempt refused.
  std::vector<std::pair<MemoryRegistry::Operation, std::string>> asked;
  // Refused operations are recorded too, which makes the attempted order visible although nothing
  // was deleted.
  for (const auto& change : registry_.Changes()) asked.emplace_back(change.operation, change.key);
  using Op = MemoryRegistry::Operation;
  // DefaultIcon and "shell" hold no subkeys with values to clear; "shell"
  // has no value of its own, so only its subkey follows it.
  std::vector<std::pair<Op, std::string>> expected = {
      {Op::DeleteKeyTree, "Kestrova_Portfel"},
      {Op::DeleteValue, "Kestrova_Portfel"},
      {Op::DeleteKeyTree, "Kestrova_Portfel\\DefaultIcon"},
      {Op::DeleteKeyTree, "Kestrova_Portfel\\shell"},
      {Op::DeleteKeyTree, "Kestrova_Portfel\\shell\\open"},
      {Op::DeleteKeyTree, "Kestrova_Portfel\\shell\\open\\command"},
  };
  // Vector equality checks order as well as content. The top key alone has both a value and
  // subkeys, hence the single DeleteValue; DefaultIcon and command have a value but no subkeys,
  // and shell and open have subkeys but no value, so each of these shows just its tree attempt.
  EXPECT_EQ(asked, expected);
}

}  // namespace
}  // namespace kestrova::install
