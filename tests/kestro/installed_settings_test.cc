// The installed product runs with the settings it was installed with: the
// setup installs against a demo server on a port of its own (over plain
// HTTP, or over TLS with an authority of the test's making and a pass
// phrase of its own); then every program of the installation is ended and
// the updater is started as the logon entry starts it, without any of the
// setup's environment. It talks to the setup's server and ends 0; the
// viewer opens the encrypted settings.db with the installation's pass
// phrase; removal takes the settings with it.
#include "install/installed_settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "aktualizator/downloads_of_yesterday.h"
#include "dataserver_process.h"
#include "db/database_key.h"
#include "db/query_table.h"
#include "db/settings_database.h"
#include "db/sqlite_connection.h"
#include "install/installation_settings.h"
#include "install/shell_integration.h"
#include "kestro/installed_machine.h"
#include "net/group_loop.h"
#include "net/index_downloads.h"
#include "net/program_files.h"
#include "net/update_rule.h"
#include "platform/emulated/hive_registry.h"
#include "platform/emulated/machine_setup.h"
#include "platform/emulated/windows.h"
#include "platform/machine.h"
#include "platform/real_facilities.h"
#include "support/host_files.h"
#include "support/program_runs.h"
#include "support/scratch_machine.h"
#include "support/temporary_folder.h"
#include "support/xvfb_display.h"
#include "tools/aktualizator/update_round.h"

namespace kestrova::kestro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace kestrova::kestro::testing;
using testing_support::ProgramRun;
using testing_support::WaitUntil;

// The program and the argument of the logon entry "AktKestro".
struct LogonEntry {
  fs::path program;
  std::string argument;
};

std::optional<LogonEntry> LogonEntryOf(const fs::path& root) {
  platform::HiveRegistry registry(root / "registry");
  const std::optional<platform::RegistryValue> value =
      registry.ReadValue(platform::RootKey::LocalMachine, install::kAutostartKey, "AktKestro");
  if (!value) return std::nullopt;
  // "\"<program>\" <argument>": the program is quoted.
  const std::string& text = value->text;
  const size_t close = text.find("\" ", 1);
  if (text.empty() || text[0] != '"' || close == std::string::npos) return std::nullopt;
  return LogonEntry{platform::Machine(root).HostPath(text.substr(1, close - 1)),
                    text.substr(close + 2)};
}

// The environment of a program the logon entry starts: the machine and
// nothing of the setup's (no data server, authorities or pass phrase);
// DISPLAY empty for none.
std::map<std::string, std::string> LogonEnvironment(const fs::path& root,
                                                    const std::string& display,
                                                    std::map<std::string, std::string> extra = {}) {
  extra.insert({{"KESTROVA_ROOT", root.string()},
                {"KESTROVA_DATA_SERVER", ""},
                {"KESTROVA_DATA_SERVER_CA", ""},
                {"KESTROVA_DB_PASSPHRASE", ""},
                {"KESTROVA_PRODUCT_SITE", ""},
                {"KESTROVA_DISTRIBUTOR_SITE", ""},
                {"KESTROVA_ASSUME", "yes"},
                {"DISPLAY", display},
                {"WAYLAND_DISPLAY", ""},
                {"QT_QPA_PLATFORM", ""}});
  return extra;
}

int Requests(const net::testing::DataServerProcess& server, const std::string& path) {
  int n = 0;
  for (const auto& request : server.Log()) {
    if (request.Get("path") == path) ++n;
  }
  return n;
}

int IndexRequests(const net::testing::DataServerProcess& server) {
  return Requests(server, net::kIndexPath);
}

// The requests for the program file list and its archives.
int ProgramRequests(const net::testing::DataServerProcess& server) {
  return Requests(server, net::kFileListPath) + Requests(server, net::kComponentPath);
}

// Closes the updater's window on DISPLAY as the setup and the removal do;
// false when no window of the updater showed up.
bool CloseUpdaterWindow(const std::string& display, const fs::path& root) {
  const char* old = getenv("DISPLAY");
  const std::string oldDisplay = old ? old : "";
  setenv("DISPLAY", display.c_str(), 1);
  std::unique_ptr<platform::WindowSystem> windows = platform::MakeHostWindowSystem();
  if (old)
    setenv("DISPLAY", oldDisplay.c_str(), 1);
  else
    unsetenv("DISPLAY");
  if (!windows) return false;
  platform::ScopedMachineRoot machine(root);
  std::optional<platform::WindowHandle> window;
  if (!WaitUntil(
          [&] { return (window = windows->FindWindowByClass("TAktualizatorKV")).has_value(); },
          20s)) {
    return false;
  }
  windows->SendCloseRequest(*window, 5000);
  return true;
}

// The setup's programs still running (the updater service, an updater) are
// ended: what runs next is what the logon entry starts.
void EndTheSetupsPrograms(const InstalledMachine& machine) {
  testing_support::ScratchMachine::EndProgramsBelow(machine.Root());
  ASSERT_TRUE(
      WaitUntil([&] { return testing_support::ProcessesRunning(machine.Updater()).empty(); }, 10s));
}

TEST(InstalledSettingsTest, TheUpdaterTheLogonEntryStartsTalksToTheSetupsServer) {
  net::testing::DataServerProcess server(ServerWithThePrograms());
  InstalledMachine machine(server.Host());
  ASSERT_TRUE(machine.Installed());
  EndTheSetupsPrograms(machine);
  const std::optional<LogonEntry> entry = LogonEntryOf(machine.Root());
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->program, machine.Updater());
  EXPECT_EQ(entry->argument, "SLEEP");
  const std::vector<std::string> ticked = machine.TickedGroups();
  ASSERT_EQ(ticked.size(), 3u);

  // "SLEEP": rounds against the setup's server, a short wait apart, until
  // its window is closed as the setup closes it (without a display it is
  // ended as the setup ends a program without a window).
  testing_support::XvfbDisplay display;
  const int programRequests = ProgramRequests(server);
  int before = IndexRequests(server);
  {
    ProgramRun updater(
        entry->program, {entry->argument},
        LogonEnvironment(machine.Root(), display.Display(), {{"KESTROVA_RECHECK_MS", "300"}}));
    ASSERT_TRUE(WaitUntil(
        [&] { return IndexRequests(server) - before >= 2 * static_cast<int>(ticked.size()); },
        120s))
        << "no two rounds reached the setup's server";
    if (!display.Display().empty()) {
      ASSERT_TRUE(CloseUpdaterWindow(display.Display(), machine.Root()));
      EXPECT_EQ(updater.Wait(20s), 0);
    }
  }
  EndTheSetupsPrograms(machine);

  // " SLEEP_OFF" (the finish page's parameter) once, the morning after: it
  // fetches the groups again from the setup's server and ends 0.
  testing_support::DownloadedYesterday(machine.Data() / "Settings/settings.db", ticked);
  std::this_thread::sleep_for(1100ms);  // a log of its own: the log's name counts seconds
  const size_t logsBefore = machine.Logs().size();
  before = IndexRequests(server);
  ProgramRun once(entry->program, {" SLEEP_OFF"}, LogonEnvironment(machine.Root(), ""));
  ASSERT_EQ(once.Wait(120s), 0);
  EXPECT_EQ(IndexRequests(server) - before, static_cast<int>(ticked.size()));
  const std::vector<fs::path> logs = machine.Logs();
  ASSERT_EQ(logs.size(), logsBefore + 1);
  EXPECT_EQ(aktualizator::OutcomesInLog(logs.back().string()),
            std::vector<std::string>(ticked.size(), net::kOutcomeFull));
  // The updater brings data only: it never asked for the program file list.
  EXPECT_EQ(ProgramRequests(server), programRequests);

  // The removal takes the installation's settings with the programs.
  const fs::path settings = machine.Install() / install::kSettingsFileName;
  ASSERT_TRUE(fs::exists(settings));
  EXPECT_EQ(testing_support::RunInstalator(machine.Root(), server.Host(), "UNINSTALL"), 0);
  EXPECT_FALSE(fs::exists(settings));
  EXPECT_FALSE(fs::exists(machine.Updater()));
}

TEST(InstalledSettingsTest, OverTlsWithItsAuthorityAndAnEncryptedDatabaseOfItsOwnPassPhrase) {
  testing_support::TemporaryFolder given{"kv-given-"};
  const fs::path certificate = given.Path() / "cert.pem";
  const fs::path key = given.Path() / "key.pem";
  const std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
      "-addext subjectAltName=IP:127.0.0.1 -keyout '" +
      key.string() + "' -out '" + certificate.string() + "' > /dev/null 2>&1";
  if (std::system(make.c_str()) != 0) GTEST_SKIP() << "openssl cannot make a certificate";
  net::testing::DataServerProcess server(
      ServerWithThePrograms({"--tls-cert", certificate.string(), "--tls-key", key.string()}));
  const std::string address = "https://127.0.0.1:" + std::to_string(server.Port());
  const std::string phrase = "hasło tej instalacji 42";

  // The machine asks for an encrypted settings.db before the setup runs.
  InstalledMachine machine(
      address,
      {{"KESTROVA_DATA_SERVER_CA", certificate.string()}, {"KESTROVA_DB_PASSPHRASE", phrase}},
      [](const fs::path& root) {
        platform::HiveRegistry(root / "registry")
            .WriteValue(platform::RootKey::CurrentUser, platform::kCurrentVersionKey, "Encrypt",
                        platform::RegistryValue::String("1"));
      });
  ASSERT_TRUE(machine.Installed());
  EndTheSetupsPrograms(machine);
  // The authority the setup was given goes: the installation keeps a copy.
  fs::remove(certificate);
  const std::optional<LogonEntry> entry = LogonEntryOf(machine.Root());
  ASSERT_TRUE(entry);

  // settings.db is encrypted with the key of the installation's pass phrase,
  // which is nowhere in the clear in the installation directory.
  const std::string ownKey = db::KeyFromPassPhrase(phrase);
  EXPECT_TRUE(machine.TickedGroups().empty()) << "settings.db is plain";
  EXPECT_TRUE(machine.TickedGroups(db::KluczBazy(install::InstallationSettings{})).empty());
  const std::vector<std::string> ticked = machine.TickedGroups(ownKey);
  ASSERT_EQ(ticked.size(), 3u);
  for (const auto& file : fs::directory_iterator(machine.Install())) {
    EXPECT_EQ(testing_support::ReadHostFile(file.path()).find(phrase), std::string::npos)
        << file.path();
  }

  // The updater as the logon entry starts it, once: over TLS to the setup's
  // server, trusting the copy of the authority; it ends 0.
  const int before = IndexRequests(server);
  ProgramRun once(entry->program, {" SLEEP_OFF"}, LogonEnvironment(machine.Root(), ""));
  ASSERT_EQ(once.Wait(120s), 0);
  EXPECT_EQ(IndexRequests(server) - before, static_cast<int>(ticked.size()));
  ASSERT_FALSE(machine.NewLogs().empty());
  EXPECT_EQ(aktualizator::OutcomesInLog(machine.NewLogs().back().string()),
            std::vector<std::string>(ticked.size(), net::kOutcomeUnchanged));
  EXPECT_EQ(machine.TickedGroups(ownKey), ticked) << "no longer encrypted with the own key";

  // The viewer opens a document of one of the groups: only with settings.db
  // open can it find the group and the instrument.
  std::string group;
  std::string number;
  {
    db::TDISQLite3Database settings;
    ASSERT_TRUE(db::OpenSettingsForReading(
        settings, (machine.Data() / "Settings/settings.db").string(), ownKey));
    db::TSQLiteTable first(settings,
                           "SELECT GRP, PLK FROM Indeks WHERE R10 <> '' ORDER BY GRP, Lp LIMIT 1");
    ASSERT_FALSE(first.Eof());
    group = first.FieldAsString("GRP");
    number = std::to_string(std::stoi(first.FieldAsString("PLK")));
  }
  const fs::path document = given.Path() / "portfel.kvi";
  testing_support::WriteHostFile(
      document, "[Kestrova]\r\nGrupa=" + group + "\r\nInstrument=" + number + "\r\n");
  const fs::path png = given.Path() / "kestro.png";
  auto viewer = [&] {
    ProgramRun run(machine.Install() / "Kestro.exe",
                   {document.string(), "--screenshot", png.string()},
                   LogonEnvironment(machine.Root(), "", {{"QT_QPA_PLATFORM", "offscreen"}}));
    return run.Wait(60s);
  };
  EXPECT_EQ(viewer(), 0) << group << " " << number;

  // A pass phrase changed in the settings file is refused, never replaced by
  // the built-in one: the updater ends 1 and settings.db keeps its key.
  const fs::path settingsFile = machine.Install() / install::kSettingsFileName;
  std::string text = testing_support::ReadHostFile(settingsFile);
  const size_t at = text.find("HasloBazyProtected=") + 30;
  ASSERT_LT(at, text.size());
  text[at] = text[at] == '0' ? '1' : '0';
  testing_support::WriteHostFile(settingsFile, text);
  std::this_thread::sleep_for(1100ms);  // a log of its own: the log's name counts seconds
  ProgramRun refused(entry->program, {" SLEEP_OFF"}, LogonEnvironment(machine.Root(), ""));
  EXPECT_EQ(refused.Wait(60s), 1);
  // Its log says why.
  ASSERT_FALSE(machine.NewLogs().empty());
  EXPECT_NE(testing_support::ReadHostFile(machine.NewLogs().back()).find("EXCEPT : has"),
            std::string::npos);
  EXPECT_EQ(viewer(), 1);
  EXPECT_EQ(machine.TickedGroups(ownKey), ticked);
}

}  // namespace
}  // namespace kestrova::kestro
