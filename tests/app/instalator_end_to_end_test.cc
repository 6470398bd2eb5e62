// The whole setup program, unattended and without a display, against the
// demo data server on a fresh machine: repair installs, a second repair
// over the installed version keeps everything and downloads no data, and
// the uninstall entry's mode removes the product.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "db/query_table.h"
#include "db/sqlite_connection.h"
#include "net/dataserver_process.h"
#include "platform/regedit_format.h"
#include "platform/text_encoding.h"
#include "support/host_files.h"
#include "support/program_runs.h"
#include "support/temporary_folder.h"

namespace kestrova::app {
namespace {

namespace fs = std::filesystem;

const char* const kInstallDir = "drive_c/Program Files/Norvik/Kestrova";
const char* const kDataDir = "drive_c/ProgramData/Kestrova";

// True when the machine ROOT records a live process for the service NAME
// (its run file, name in lower case); waits up to 10 s for the service
// program the setup started without waiting.
bool ServiceRuns(const fs::path& root, const std::string& name) {
  for (int i = 0; i < 200; ++i) {
    std::ifstream in(root / "services" / (name + ".run"));
    pid_t pid = 0;
    if (in >> pid && pid > 0 && kill(pid, 0) == 0) return true;
    usleep(50 * 1000);
  }
  return false;
}

using testing_support::RunInstalator;

std::string Cp1250File(const fs::path& path) {
  return platform::Cp1250ToUtf8(testing_support::ReadHostFile(path));
}

int CountRows(const fs::path& database, const std::string& table) {
  db::TDISQLite3Database db;
  db.SetDatabaseName(database.string());
  db.Open();
  db::TSQLiteTable rows(db, "SELECT COUNT(*) AS N FROM " + table);
  return std::stoi(rows.FieldAsString("N"));
}

// The Plik column of the rows SQL selects from DATABASE.
std::vector<std::string> Column(const fs::path& database, const std::string& sql) {
  db::TDISQLite3Database db;
  db.SetDatabaseName(database.string());
  db.Open();
  std::vector<std::string> values;
  for (db::TSQLiteTable rows(db, sql); !rows.Eof(); rows.Next()) {
    values.push_back(rows.FieldAsString("Plik"));
  }
  return values;
}

int CountRequests(const net::testing::DataServerProcess& server, const std::string& path) {
  int count = 0;
  for (const auto& request : server.Log())
    count += request.Get("path").find(path) != std::string::npos;
  return count;
}

TEST(InstalatorEndToEndTest, RepairInstallsRepairAgainKeepsAndUninstallRemoves) {
  testing_support::TemporaryFolder components("kv_components_");
  for (const char* name : {"Kestro.exe", "Aktualizator.exe"}) {
    std::ofstream(components.Path() / name) << "#!/bin/sh\nexit 0\n";
    fs::permissions(components.Path() / name, fs::perms::owner_all);
  }
  net::testing::DataServerProcess server({"--groups", "3", "--instruments", "4", "--days", "30",
                                          "--components", components.Path().string()});
  testing_support::TemporaryFolder machine("kv_instalator_");
  const fs::path root = machine.Path();

  // A fresh machine: the whole installation and the data download.
  ASSERT_EQ(RunInstalator(root, server.Host(), "/Repair"), 0);
  const fs::path install = root / kInstallDir;
  const fs::path data = root / kDataDir;
  for (const char* file : {"Kestro.exe", "Aktualizator.exe", "Licencja.txt", "AktKVSRV.exe"}) {
    EXPECT_TRUE(fs::exists(install / file)) << file;
  }
  const std::string machineHive =
      platform::RegFileText(testing_support::ReadHostFile(root / "registry/machine.reg"));
  EXPECT_NE(machineHive.find("\"Wersja\"=\"82\""), std::string::npos);
  EXPECT_NE(machineHive.find("\"Katalog\"=\"C:\\\\Program Files\\\\Norvik\\\\Kestrova\\\\\""),
            std::string::npos);
  EXPECT_NE(machineHive.find("Services\\kVUpd_SVC]"), std::string::npos);
  EXPECT_TRUE(ServiceRuns(root, "kvupd_svc")) << "the updater service does not run";
  EXPECT_NE(machineHive.find("Uninstall\\Kestrova]"), std::string::npos);
  EXPECT_TRUE(fs::exists(root / "drive_c/Users/Public/Desktop/Kestrova.lnk"));
  const fs::path settings = data / "Settings/settings.db";
  EXPECT_EQ(CountRows(settings, "LstGrp"), 3);
  EXPECT_GT(CountRows(settings, "Indeks"), 0);
  EXPECT_EQ(CountRows(settings, "FileVer"), 2);
  // Each component archive and each group's complete archive, once.
  EXPECT_EQ(
      Column(settings, "Select Plik From Pobrane Order By Plik"),
      (std::vector<std::string>{"Akcjefull", "Aktualizator_exe.zip", "Fundusze_Inwestycyjnefull",
                                "Indexy_GPWfull", "Kestro_exe.zip"}));
  int quoteFiles = 0;
  for (const auto& entry : fs::directory_iterator(data / "Data")) {
    quoteFiles += fs::exists(entry.path() / "data.db");
  }
  EXPECT_EQ(quoteFiles, 3);
  EXPECT_EQ(Cp1250File(data / "install.log").rfind("Instalacja Kestrova PRO\r\n\r\n", 0), 0u);
  EXPECT_NE(Cp1250File(data / "install.log").find("Thread Start"), std::string::npos);
  int downloadLogs = 0;
  for (const auto& entry : fs::directory_iterator(data / "Log")) {
    downloadLogs += entry.path().filename().string().rfind("Install_", 0) == 0;
  }
  EXPECT_EQ(downloadLogs, 1);
  const int archivesFirst = CountRequests(server, "get_zip_dane_pro.php");
  EXPECT_EQ(archivesFirst, 3);

  // Repair over the installed version 82: nothing removed, no data downloaded.
  const auto quoteTime = fs::last_write_time(data / "Data/Akcje/data.db");
  ASSERT_EQ(RunInstalator(root, server.Host(), "/Repair"), 0);
  EXPECT_TRUE(fs::exists(install / "Kestro.exe"));
  EXPECT_EQ(fs::last_write_time(data / "Data/Akcje/data.db"), quoteTime);
  EXPECT_EQ(CountRequests(server, "get_zip_dane_pro.php"), archivesFirst);
  EXPECT_EQ(CountRows(settings, "LstGrp"), 3);

  // The uninstall entry's mode, answered "Tak".
  ASSERT_EQ(RunInstalator(root, server.Host(), "UNINSTALL"), 0);
  EXPECT_FALSE(fs::exists(install / "Kestro.exe"));
  EXPECT_FALSE(fs::exists(root / "drive_c/Users/Public/Desktop/Kestrova.lnk"));
  const std::string afterHive =
      platform::RegFileText(testing_support::ReadHostFile(root / "registry/machine.reg"));
  EXPECT_EQ(afterHive.find("Services\\kVUpd_SVC]"), std::string::npos);
  EXPECT_EQ(afterHive.find("Uninstall\\Kestrova]"), std::string::npos);
}

TEST(InstalatorEndToEndTest, RepairEndsThreeAndNamesTheGroupsAndFilesThatDidNotArrive) {
  // Two archives answered with an error; no program file is published, so
  // both programs the installation needs are named.
  net::testing::DataServerProcess server({"--groups", "3", "--instruments", "4", "--days", "30",
                                          "--fault", "get_zip_dane_pro.php=status:500*2"});
  testing_support::TemporaryFolder machine("kv_instalator_");
  ASSERT_EQ(RunInstalator(machine.Path(), server.Host(), "/Repair"), 3);
  const std::string log = Cp1250File(machine.Path() / kDataDir / "install.log");
  EXPECT_NE(log.find("Nie pobrano danych grup: Akcje, Fundusze_Inwestycyjne. "
                     "Nie pobrano plików programu: Kestro.exe, Aktualizator.exe."),
            std::string::npos)
      << log;
  // The group that arrived is whole, the installation itself is in place.
  EXPECT_TRUE(fs::exists(machine.Path() / kDataDir / "Data/Indexy_GPW/data.db"));
  EXPECT_NE(
      platform::RegFileText(testing_support::ReadHostFile(machine.Path() / "registry/machine.reg"))
          .find("Uninstall\\Kestrova]"),
      std::string::npos);
  // The updater service the run started goes with the product.
  EXPECT_EQ(RunInstalator(machine.Path(), server.Host(), "UNINSTALL"), 0);
}

// Both threads' requests keep the server's cookies in the run's one store:
// the server sets its session cookie on the first request (the program file
// list of the wizard's thread) and every later one, the downloader's
// included, brings it back.
TEST(InstalatorEndToEndTest, EveryRequestOfTheRunAfterTheFirstBringsTheServersCookieBack) {
  net::testing::DataServerProcess server({"--groups", "2", "--instruments", "3", "--days", "20"});
  testing_support::TemporaryFolder machine("kv_instalator_");
  ASSERT_EQ(RunInstalator(machine.Path(), server.Host(), "/Repair"), 3);  // no program files
  const auto log = server.Log();
  ASSERT_GT(log.size(), 4u);
  EXPECT_EQ(log[0].Get("path"), "/Mody/PRO/LstFilesUTF.php");
  EXPECT_EQ(log[0].Get("cookie"), "absent");
  const std::string issued = log[0].Get("set-cookie");
  bool downloaderAsked = false;
  for (std::size_t i = 1; i < log.size(); ++i) {
    SCOPED_TRACE(log[i].Get("path"));
    EXPECT_EQ(log[i].Get("cookie"), "returned");
    EXPECT_EQ(log[i].Get("header.Cookie"), "KVSESJA=" + issued);
    downloaderAsked = downloaderAsked || log[i].Get("path") == "/Mody/PRO/get_dat.php";
  }
  EXPECT_TRUE(downloaderAsked);
  // The updater service the run started goes with the product.
  EXPECT_EQ(RunInstalator(machine.Path(), server.Host(), "UNINSTALL"), 0);
}

// A server that sends one byte a second never lets a read timeout pass, yet
// the run ends as a connection failure would: a slow group list (exit 2) or
// slow quote archives (exit 3). With a read timeout of two seconds each
// request fails within a few; without the rate floor the run would wait
// for hours.
TEST(InstalatorEndToEndTest, AServerDrippingOneByteASecondFailsLikeALostConnection) {
  const struct {
    const char* fault;
    int code;
  } cases[] = {
      {"LstInwUTF.php=drip:1000*100", 2},
      {"get_zip_dane_pro.php=drip:1000*100", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    net::testing::DataServerProcess server(
        {"--groups", "2", "--instruments", "3", "--days", "20", "--fault", c.fault});
    testing_support::TemporaryFolder machine("kv_instalator_");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(RunInstalator(machine.Path(), server.Host(), "/Repair",
                            {{"KESTROVA_TEST_READ_TIMEOUT_MS", "2000"}}, std::chrono::seconds(90)),
              c.code);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(90));
    // The updater service the run started goes with the product.
    EXPECT_EQ(RunInstalator(machine.Path(), server.Host(), "UNINSTALL"), 0);
  }
}

}  // namespace
}  // namespace kestrova::app
