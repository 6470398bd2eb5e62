// Removal of the installed product after a real installation on a fresh
// machine, checked from outside: what its table names is gone, what it
// keeps is kept.
#include "install/uninstall.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>

#include "install/registry_entries.h"
#include "install/registry_settings.h"
#include "install/service_control.h"
#include "install/set_aside.h"
#include "install/setup_files.h"
#include "install/shell_integration.h"
#include "install_machine.h"
#include "platform/emulated/machine_setup.h"
#include "platform/host_processes.h"
#include "platform/run_incidents.h"
#include "platform/special_folders.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/fake_processes.h"
#include "support/fakes/fake_services.h"
#include "support/fakes/fake_windows.h"
#include "support/fakes/memory_registry.h"
#include "support/file_size_limit.h"

namespace kestrova::install {
namespace {

namespace fs = std::filesystem;
using install_testing::InstallMachineTest;
using install_testing::kDataDir;
using install_testing::kInstallDir;

constexpr const char* kRun = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kServiceKey = "HKLM\\SYSTEM\\CurrentControlSet\\Services\\kVUpd_SVC";

class UninstallTest : public InstallMachineTest {
 protected:
  void SetUp() override {
    InstallMachineTest::SetUp();
    userRoot_ = "C:\\Users\\" + platform::LoginName() + "\\AppData\\Roaming\\Kestrova\\";
    userPrograms_ = "C:\\Users\\" + platform::LoginName() +
                    "\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Kestrova\\";
  }

  // A whole installation with everything the removal knows by name.
  void Install() {
    LayOut();
    if (HasFatalFailure()) return;
    // The programs fetched later, and a file of the user's own.
    for (const char* name :
         {"Kestro.exe", "Aktualizator.exe", "AktSRV.exe", "Inny.dat", "DataServerCa.pem"}) {
      Write(std::string(kInstallDir) + name, name);
    }
    // The registration the service program makes.
    ASSERT_TRUE(services_.Create(kServiceName, kServiceDisplayName,
                                 std::string(kInstallDir) + "AktKVSRV.exe", 0x10, 2));
    // Data: in the folders, directly in the roots, per user.
    Write(std::string(kDataDir) + "Data\\Akcje\\data.db", "q");
    Write(std::string(kDataDir) + "Settings\\settings.db", "s");
    Write(std::string(kDataDir) + "Log\\Install_1.xml", "l");
    Write(std::string(kDataDir) + "install.log", "log");
    for (const char* folder : {"Log", "Data", "Help", "Pobrane", "Temp", "Backup"}) {
      Write(userRoot_ + folder + "\\plik.dat", "u");
    }
    Write(userRoot_ + "Settings\\settings.db", "s");
    Write(userRoot_ + "Settings\\portfele.db", "moje");
    Write(userRoot_ + "kolory.dat", "k");
    Write(userRoot_ + "Aktualizator.md5", "m");
    Write(userRoot_ + "notatki.txt", "n");
    // Per-user shortcuts and program group, with a file the setup never made.
    Write(userPrograms_ + "Kestrova.lnk", "x");
    Write(userPrograms_ + "Obcy.txt", "x");
    // The earlier product.
    registry_.WriteValue(platform::RootKey::LocalMachine, kOrlavinKey, "Katalog",
                         platform::RegistryValue::String("C:\\Orlavin\\"));
    registry_.WriteValue(platform::RootKey::LocalMachine, kOrlavinUninstallEntryKey, "DisplayName",
                         platform::RegistryValue::String("Orlavin"));
    for (const char* name : {"Aktualizator.exe", "Kestro.exe", "Licencja.txt", "Dane.dat"}) {
      Write(std::string("C:\\Orlavin\\") + name, name);
    }
    // Run values in both hives.
    for (auto root : {platform::RootKey::CurrentUser, platform::RootKey::LocalMachine}) {
      registry_.WriteValue(root, kRun, "Aktualizator", platform::RegistryValue::String("x"));
      registry_.WriteValue(root, kRun, "Inny", platform::RegistryValue::String("y"));
    }
    registry_.WriteValue(platform::RootKey::CurrentUser, kRun, "AktKestro",
                         platform::RegistryValue::String("x"));
  }
  void Write(const std::string& windowsPath, const std::string& text) {
    fs::create_directories(Host(windowsPath).parent_path());
    testing_support::WriteHostFile(Host(windowsPath), text);
  }
  bool RunValue(const std::string& hive, const std::string& name) {
    return RegValue(hive + "\\" + kRun, name).has_value();
  }

  std::string userRoot_;
  std::string userPrograms_;
  platform::FakeProcesses fakeProcesses_;  // no other test's programs are ended
  platform::ScopedFacilities fakes_{{.processes = &fakeProcesses_}};
};

TEST_F(UninstallTest, FullRemovalTakesWhatItNamesAndKeepsTheRest) {
  Install();
  const std::string commonGroup =
      "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Kestrova";
  ASSERT_TRUE(fs::is_directory(Host(commonGroup)));
  ASSERT_TRUE(Exists("C:\\Users\\Public\\Desktop\\Kestrova.lnk"));
  ASSERT_TRUE(Exists(std::string(kInstallDir) + "instalator.conf"));

  Deinstall(true, &log_);

  // Registry: document types, both uninstall entries, the Run values, the service.
  for (const char* key :
       {"HKCR\\.kvi", "HKCR\\.kvs", "HKCR\\Kestrova_Portfel", "HKCR\\Kestrova_Strategia",
        "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrova",
        "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orlavin", kServiceKey}) {
    EXPECT_FALSE(RegKeyExists(key)) << key;
  }
  for (const char* hive : {"HKCU", "HKLM"}) {
    EXPECT_FALSE(RunValue(hive, "AktKestro")) << hive;
    EXPECT_FALSE(RunValue(hive, "Aktualizator")) << hive;
    EXPECT_TRUE(RunValue(hive, "Inny")) << hive;
  }
  EXPECT_EQ(StanUslugi(kServiceDisplayName), 0);
  // The product key stays.
  EXPECT_EQ(RegValue("HKLM\\SOFTWARE\\Norvik\\Kestrova", "Katalog"), kInstallDir);
  EXPECT_EQ(RegValue("HKCU\\SOFTWARE\\Norvik\\Kestrova", "Katalog"), kDataDir);

  // Program files and the installation's settings go, other files of the
  // directories stay.
  for (const char* name : {"Aktualizator.exe", "AktSRV.exe", "AktKVSRV.exe", "Kestro.exe",
                           "Licencja.txt", "instalator.conf", "DataServerCa.pem"}) {
    EXPECT_FALSE(Exists(std::string(kInstallDir) + name)) << name;
  }
  EXPECT_TRUE(Exists(std::string(kInstallDir) + "Inny.dat"));
  for (const char* name : {"Aktualizator.exe", "Kestro.exe", "Licencja.txt"}) {
    EXPECT_FALSE(Exists(std::string("C:\\Orlavin\\") + name)) << name;
  }
  EXPECT_TRUE(Exists("C:\\Orlavin\\Dane.dat"));

  // Data folders go with their content; files directly in the roots stay.
  for (const char* folder : {"Log", "Data", "Help", "Pobrane", "Temp", "Settings", "Backup"}) {
    EXPECT_FALSE(Exists(std::string(kDataDir) + folder)) << folder;
  }
  EXPECT_TRUE(Exists(std::string(kDataDir) + "install.log"));
  for (const char* folder : {"Log", "Data", "Help", "Pobrane", "Temp", "Backup"}) {
    EXPECT_FALSE(Exists(userRoot_ + folder)) << folder;
  }
  EXPECT_FALSE(Exists(userRoot_ + "Settings\\settings.db"));
  EXPECT_EQ(Bytes(userRoot_ + "Settings\\portfele.db"), "moje");
  EXPECT_FALSE(Exists(userRoot_ + "kolory.dat"));
  EXPECT_FALSE(Exists(userRoot_ + "Aktualizator.md5"));
  EXPECT_TRUE(Exists(userRoot_ + "notatki.txt"));

  // Shortcuts and both program groups, also with files the setup never made.
  for (const char* link :
       {"C:\\Users\\Public\\Desktop\\Kestrova.lnk",
        "C:\\ProgramData\\Microsoft\\Internet Explorer\\Quick Launch\\Kestrova.lnk",
        "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Kestrova.lnk"}) {
    EXPECT_FALSE(Exists(link)) << link;
  }
  EXPECT_FALSE(Exists(commonGroup));
  EXPECT_FALSE(Exists(userPrograms_));
  EXPECT_FALSE(
      Exists("C:\\Users\\" + platform::LoginName() +
             "\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch\\Kestrova.lnk"));

  // A second run finds nothing and ends quietly.
  log_.SetLines({});
  Deinstall(true, &log_);
  EXPECT_TRUE(log_.Lines().empty());
  EXPECT_TRUE(user_.shown.empty());
  EXPECT_TRUE(Exists(std::string(kInstallDir) + "Inny.dat"));
}

// A per-user folder that cannot be resolved (its shell value empty) would
// put the per-user data root at "C:\Kestrova\": nothing there is deleted,
// while the common data root is still cleaned.
TEST_F(UninstallTest, AnUnresolvablePerUserFolderDeletesNothingAtTheDriveRoot) {
  Install();
  registry_.WriteValue(platform::RootKey::CurrentUser, platform::kShellFoldersKey, "AppData",
                       platform::RegistryValue::String(""));
  const std::vector<std::string> bystanders = {
      "C:\\Kestrova\\Log\\dziennik.txt", "C:\\Kestrova\\Data\\Akcje\\data.db",
      "C:\\Kestrova\\Backup\\kopia.zip", "C:\\Kestrova\\Settings\\settings.db",
      "C:\\Kestrova\\kolory.dat",        "C:\\Kestrova\\Aktualizator.md5"};
  for (const std::string& file : bystanders) Write(file, "cudze");
  Deinstall(true, &log_);
  for (const std::string& file : bystanders) EXPECT_EQ(Bytes(file), "cudze") << file;
  EXPECT_FALSE(Exists(std::string(kDataDir) + "Data"));
  EXPECT_FALSE(Exists(std::string(kInstallDir) + "Kestro.exe"));
}

TEST_F(UninstallTest, BeforeANewInstallationTheServiceRegistrationStays) {
  Install();
  Deinstall(false, &log_);
  EXPECT_TRUE(RegKeyExists(kServiceKey));
  EXPECT_EQ(StanUslugi(kServiceDisplayName), 1);
  EXPECT_FALSE(Exists(std::string(kInstallDir) + "Kestro.exe"));
  EXPECT_FALSE(RegKeyExists("HKCR\\.kvi"));
  EXPECT_FALSE(Exists(std::string(kDataDir) + "Settings"));
}

TEST_F(UninstallTest, AKatalogOfFourCharactersCountsAsAbsent) {
  Install();
  registry_.WriteValue(platform::RootKey::LocalMachine, kProductKey, "Katalog",
                       platform::RegistryValue::String("C:\\K"));
  Write("C:\\K\\Kestro.exe", "k");
  Deinstall(true, &log_);
  // Program files, data folders and shortcuts stay...
  EXPECT_TRUE(Exists("C:\\K\\Kestro.exe"));
  EXPECT_TRUE(Exists(std::string(kInstallDir) + "Kestro.exe"));
  EXPECT_TRUE(Exists(std::string(kDataDir) + "Settings\\settings.db"));
  EXPECT_TRUE(Exists("C:\\Users\\Public\\Desktop\\Kestrova.lnk"));
  // ...while document types, uninstall entries and Run values go.
  EXPECT_FALSE(RegKeyExists("HKCR\\.kvi"));
  EXPECT_FALSE(
      RegKeyExists("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrova"));
  EXPECT_FALSE(RunValue("HKLM", "AktKestro"));
}

TEST_F(UninstallTest, ARunningServiceProcessIsEndedOnlyWhenItOutlivesTheWait) {
  Install();
  fakeProcesses_.running = {{4242, "AktKVSRV.exe"}};
  // Not full: the process is ended whatever the service does.
  Deinstall(false, &log_);
  EXPECT_EQ(fakeProcesses_.terminated, std::vector<uint32_t>{4242});

  // Full, the registration gone within the wait: the process is not touched.
  fakeProcesses_.terminated.clear();
  Deinstall(true, &log_);
  EXPECT_TRUE(fakeProcesses_.terminated.empty());
}

TEST_F(UninstallTest, ARefusedTerminationEndsTheRemovalSilently) {
  Install();
  fakeProcesses_.running = {{4242, "AktKVSRV.exe"}};
  fakeProcesses_.refused = {4242};
  Deinstall(false, &log_);
  // Ended before the document types.
  EXPECT_TRUE(RegKeyExists("HKCR\\.kvi"));
  EXPECT_TRUE(Exists(std::string(kInstallDir) + "Kestro.exe"));
}

TEST(UninstallServiceWaitTest, AServiceStillListedAfterTheWaitHasItsProcessEnded) {
  platform::MemoryRegistry registry;
  platform::FakeServiceManager services;
  platform::FakeProcesses processes;
  platform::FakeClock clock;
  platform::FakeWindowSystem windows;
  platform::ScopedFacilities scoped({.registry = &registry,
                                     .processes = &processes,
                                     .windows = &windows,
                                     .services = &services,
                                     .clock = &clock});
  services.services[kServiceName] = {
      kServiceDisplayName, "C:\\AktKVSRV.exe", {platform::ServiceState::Running, 0, 0}, true};
  processes.running = {{77, "AktKVSRV.exe"}};
  const uint32_t start = clock.ticks;
  Deinstall(true, nullptr);
  EXPECT_EQ(processes.terminated, std::vector<uint32_t>{77});
  // The stop wait (bounded) and then 5000 ms for the service to disappear.
  EXPECT_GE(clock.ticks - start, kServiceStopLimitMs + 5000);
  EXPECT_EQ(windows.searched,
            (std::vector<std::string>{"TKESTROGL", "TAktualizatorKV", "TkVUpd_SVC"}));
}

}  // namespace
}  // namespace kestrova::install

namespace kestrova::install {
namespace {

using install_testing::kDataDir;
using install_testing::kInstallDir;

// A reinstallation's set-aside folder beside the removal of the earlier
// version: the earlier files are moved (the same inode, never a copy) and
// survive the removal; what arrives makes its copy go, the rest comes back.
class SetAsideTest : public UninstallTest {
 protected:
  std::string Only(const std::vector<std::string>& folders) {
    EXPECT_EQ(folders.size(), 1u);
    return folders.empty() ? std::string() : folders[0];
  }
  ino_t Inode(const std::string& windowsPath) {
    struct stat info {};
    stat(Host(windowsPath).c_str(), &info);
    return info.st_ino;
  }
};

TEST_F(SetAsideTest, TheEarlierVersionSurvivesTheRemovalAndWhatDidNotArriveComesBack) {
  Install();
  Write(std::string(kDataDir) + "Data\\Fundusze\\data.db", "fundusze");
  Write(std::string(kDataDir) + "Backup\\Kestrova_Install.exe", "setup copy");
  const ino_t kestro = Inode(std::string(kInstallDir) + "Kestro.exe");
  const std::string service = Bytes(std::string(kInstallDir) + "AktKVSRV.exe");

  Write(std::string(kDataDir) + "Settings\\settings.db-journal", "hot journal");
  ASSERT_TRUE(SetAsideEarlierVersion(kDataDir, run_.setAside, &log_));
  const std::string folder = run_.setAside.folder;
  ASSERT_EQ(folder.rfind(std::string(kDataDir) + "Backup\\SetAside_", 0), 0u) << folder;
  EXPECT_EQ(run_.setAside.folder, folder);
  EXPECT_EQ(Inode(folder + "Kestro.exe"), kestro);  // renamed, not copied
  EXPECT_EQ(SetAsideInstallDir(folder), kInstallDir);
  EXPECT_EQ(SetAsideGroups(folder), (std::vector<std::string>{"Akcje", "Fundusze"}));
  EXPECT_FALSE(SetAsideSettings(folder).empty());
  // The database goes with its journal, never without it.
  EXPECT_EQ(Bytes(folder + "settings.db-journal"), "hot journal");
  EXPECT_FALSE(Exists(std::string(kDataDir) + "Settings\\settings.db-journal"));
  EXPECT_EQ(SetAsideProgramFiles(folder),
            (std::vector<std::string>{"Kestro.exe", "Aktualizator.exe", "AktKVSRV.exe"}));

  Deinstall(false, &log_);
  // The removal took the rest of Backup and every data folder, not the set-aside folder.
  EXPECT_FALSE(Exists(std::string(kDataDir) + "Backup\\Kestrova_Install.exe"));
  EXPECT_FALSE(Exists(std::string(kDataDir) + "Data"));
  EXPECT_EQ(Bytes(folder + "Data\\Fundusze\\data.db"), "fundusze");
  EXPECT_EQ(Only(LeftoverSetAsideFolders(kDataDir)), folder);

  // Only the updater service program arrives (the setup carries it).
  run_.locations = UtworzKatalogi(run_.choices.katalogExe, &log_);
  ZapiszPlikiZasobow(run_.choices.katalogExe, run_.status, &log_);
  PutBackProgramFiles(run_.setAside, &log_);
  EXPECT_EQ(Bytes(std::string(kInstallDir) + "Kestro.exe"), "Kestro.exe");
  EXPECT_EQ(Bytes(std::string(kInstallDir) + "Aktualizator.exe"), "Aktualizator.exe");
  EXPECT_EQ(run_.setAside.restored.programFiles,
            (std::vector<std::string>{"Kestro.exe", "Aktualizator.exe"}));
  EXPECT_TRUE(SetAsideProgramFiles(folder).empty());
  EXPECT_EQ(Bytes(std::string(kInstallDir) + "AktKVSRV.exe"), service);
  const std::vector<std::string> lines = log_.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Przywrócono poprzednią wersję : " + std::string(kInstallDir) + "Kestro.exe"),
            lines.end());

  // The groups wait for the download; the folder goes once they are done.
  EXPECT_FALSE(RemoveSetAsideFolderIfDone(folder));
  ASSERT_TRUE(PutBackGroupFile(folder, kDataDir, "Fundusze", &log_));
  EXPECT_EQ(Bytes(std::string(kDataDir) + "Data\\Fundusze\\data.db"), "fundusze");
  DropGroupFile(folder, "Akcje");
  DropSettings(folder);
  // A run killed while it wrote installdir.txt left that writing's
  // temporary file; it goes with the folder.
  Write(folder + "installdir.txt.tmp-999999999-1", "C:\\");
  EXPECT_TRUE(RemoveSetAsideFolderIfDone(folder));
  EXPECT_TRUE(LeftoverSetAsideFolders(kDataDir).empty());
  EXPECT_TRUE(Exists(std::string(kDataDir) + "Backup"));
  run_.setAside.restored = RestoredParts{};
}

TEST_F(SetAsideTest, NothingIsSetAsideWithoutARecordedInstallation) {
  Write(std::string(kDataDir) + "Data\\Akcje\\data.db", "q");
  EXPECT_TRUE(SetAsideEarlierVersion(kDataDir, run_.setAside, &log_));
  EXPECT_EQ(run_.setAside.folder, "");
  EXPECT_EQ(Bytes(std::string(kDataDir) + "Data\\Akcje\\data.db"), "q");
  EXPECT_TRUE(LeftoverSetAsideFolders(kDataDir).empty());
}

// Setting the earlier version aside is what makes its removal safe: when the
// folder or its record cannot be made (a full disk, a Backup that is a file
// or a link), the caller is told, nothing has been moved, and the cause is
// in the install log.
TEST_F(SetAsideTest, AnEarlierVersionThatCannotBeSetAsideIsReportedAndLeftInPlace) {
  const std::string backup = std::string(kDataDir) + "Backup";
  struct Case {
    const char* what;
    std::function<void()> spoil;
    const char* logged;
  } cases[] = {
      {"a full disk", [] {}, "installdir.txt"},
      {"Backup is a file",
       [&] {
         fs::remove_all(Host(backup));
         Write(backup, "plik");
       },
       "Backup\\SetAside_"},
      {"Backup is a link",
       [&] {
         fs::remove_all(Host(backup));
         fs::create_directory_symlink(machine_.Root(), Host(backup));
       },
       "Backup\\SetAside_"},
  };
  Install();
  Write(std::string(kDataDir) + "Data\\Fundusze\\data.db", "fundusze");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(Host(backup));
    fs::create_directories(Host(backup));
    c.spoil();
    log_.SetLines({});
    bool done;
    if (std::string(c.what) == "a full disk") {
      testing_support::FileSizeLimit full(0);
      done = SetAsideEarlierVersion(kDataDir, run_.setAside, &log_);
    } else {
      done = SetAsideEarlierVersion(kDataDir, run_.setAside, &log_);
    }
    EXPECT_FALSE(done);
    EXPECT_EQ(run_.setAside.folder, "");
    for (const char* name : {"Kestro.exe", "Aktualizator.exe"}) {
      EXPECT_EQ(Bytes(std::string(kInstallDir) + name), name);
    }
    EXPECT_EQ(Bytes(std::string(kDataDir) + "Data\\Akcje\\data.db"), "q");
    EXPECT_EQ(Bytes(std::string(kDataDir) + "Data\\Fundusze\\data.db"), "fundusze");
    EXPECT_EQ(Bytes(std::string(kDataDir) + "Settings\\settings.db"), "s");
    EXPECT_TRUE(LeftoverSetAsideFolders(kDataDir).empty());
    ASSERT_FALSE(log_.Lines().empty());
    EXPECT_EQ(log_.Lines().back().rfind("Nie utworzyłem ! - ", 0), 0u) << log_.Lines().back();
    EXPECT_NE(log_.Lines().back().find(c.logged), std::string::npos) << log_.Lines().back();
  }
}

TEST_F(SetAsideTest, TheUninstallEntryRemovesSetAsideFoldersToo) {
  Install();
  ASSERT_TRUE(SetAsideEarlierVersion(kDataDir, run_.setAside, &log_));
  ASSERT_FALSE(run_.setAside.folder.empty());
  Deinstall(true, &log_);
  EXPECT_FALSE(Exists(std::string(kDataDir) + "Backup"));
}

}  // namespace
}  // namespace kestrova::install
