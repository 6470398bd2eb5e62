// Aktualizator.exe run as the setup and the autostart entry run it, on a
// machine prepared with "kvdata sync" and "kvdata update" against the demo
// data server: one update and its exit code, the rule that fetches a group's
// archive only when the server has something newer for it, the repeating
// mode, one copy at a time, and a copy killed in the middle of a group.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "aktualizator/downloads_of_yesterday.h"
#include "dataserver_process.h"
#include "net/group_loop.h"
#include "net/server_contradiction.h"
#include "net/update_rule.h"
#include "platform/machine.h"
#include "platform/processes.h"
#include "platform/real_facilities.h"
#include "platform/text_encoding.h"
#include "support/program_runs.h"
#include "support/temporary_folder.h"
#include "support/xvfb_display.h"
#include "tools/aktualizator/run_mode.h"
#include "tools/aktualizator/update_round.h"

namespace kestrova::aktualizator {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using net::testing::DataServerProcess;

// A program of build/bin run as a child with extra environment; headless
// unless the environment names a display.
class Child : public testing_support::ProgramRun {
 public:
  Child(const std::string& program, const std::vector<std::string>& args,
        const std::map<std::string, std::string>& env)
      : ProgramRun(fs::path(KESTROVA_BIN_DIR) / program, args, Headless(env)) {}
  void Signal(int signal) { kill(Pid(), signal); }

 private:
  static std::map<std::string, std::string> Headless(std::map<std::string, std::string> env) {
    // An empty value removes the variable from the child's environment.
    env.insert({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}});
    return env;
  }
};

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

class AktualizatorTest : public ::testing::Test {
 protected:
  // The demo server of these tests with EXTRA options.
  static std::vector<std::string> ServerArgs(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args = {"--groups", "3", "--instruments", "4", "--days", "30"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }

  // A machine whose groups were synchronised and downloaded once.
  void Prepare(const std::vector<std::string>& faults = {}) {
    std::vector<std::string> args = ServerArgs();
    for (const std::string& f : faults) {
      args.push_back("--fault");
      args.push_back(f);
    }
    server_ = std::make_unique<DataServerProcess>(args);
    env_ = {{"KESTROVA_ROOT", (folder_.Path() / "machine").string()},
            {"KESTROVA_DATA_SERVER", server_->Host()},
            {"KESTROVA_ASSUME", "yes"}};
    for (const char* command : {"sync", "update"}) {
      Child kvdata("kvdata", {command}, env_);
      ASSERT_EQ(kvdata.Wait(120s), 0) << "kvdata " << command;
    }
    dataDir_ = folder_.Path() / "machine" / "drive_c" / "ProgramData" / "Kestrova";
    for (const auto& entry : fs::directory_iterator(dataDir_ / "Data")) {
      if (fs::exists(entry.path() / "data.db")) groups_.push_back(entry.path().filename().string());
    }
    ASSERT_EQ(groups_.size(), 3u);
  }

  std::vector<fs::path> UpdaterLogs() const {
    std::vector<fs::path> logs;
    for (const auto& entry : fs::directory_iterator(dataDir_ / "Log")) {
      if (entry.path().filename().string().rfind("Aktualizator_", 0) == 0)
        logs.push_back(entry.path());
    }
    std::sort(logs.begin(), logs.end());
    return logs;
  }

  fs::path QuoteFile(const std::string& group) const {
    return dataDir_ / "Data" / group / "data.db";
  }

  std::map<std::string, std::string> Env(std::map<std::string, std::string> extra = {}) const {
    extra.insert(env_.begin(), env_.end());
    return extra;
  }

  int GetZipRequests() const { return static_cast<int>(ArchiveRequests().size()); }

  // The groups whose complete archive was asked for, in order.
  std::vector<std::string> ArchiveRequests() const {
    std::vector<std::string> groups;
    for (const auto& request : server_->Log()) {
      if (request.Get("path") == "/Mody/PRO/get_zip_dane_pro.php") {
        groups.push_back(request.Get("field.DIR"));
      }
    }
    return groups;
  }

  // From now on the machine talks to a server started with EXTRA options.
  void RestartServer(const std::vector<std::string>& extra) {
    server_.reset();
    server_ = std::make_unique<DataServerProcess>(ServerArgs(extra));
    env_["KESTROVA_DATA_SERVER"] = server_->Host();
  }

  fs::path SettingsFile() const { return dataDir_ / "Settings" / "settings.db"; }

  // What a quote file is on disk: its bytes, its time and its inode (a
  // rebuilt file is a new one put in the old one's place).
  struct FileState {
    std::string bytes;
    fs::file_time_type time;
    ino_t inode = 0;
    bool operator==(const FileState&) const = default;
  };
  FileState StateOf(const std::string& group) const {
    struct stat info {};
    stat(QuoteFile(group).c_str(), &info);
    return {ReadFile(QuoteFile(group)), fs::last_write_time(QuoteFile(group)), info.st_ino};
  }
  std::map<std::string, FileState> States() const {
    std::map<std::string, FileState> states;
    for (const std::string& g : groups_) states[g] = StateOf(g);
    return states;
  }

  // The quote files a full download builds on a new machine from the
  // current server (the setup's download: every group fetched).
  std::map<std::string, std::string> FullRoundFiles() {
    testing_support::TemporaryFolder other{"kv-aktualizator-full-"};
    std::map<std::string, std::string> env = env_;
    env["KESTROVA_ROOT"] = (other.Path() / "machine").string();
    for (const char* command : {"sync", "update"}) {
      Child kvdata("kvdata", {command}, env);
      EXPECT_EQ(kvdata.Wait(120s), 0) << "kvdata " << command;
    }
    std::map<std::string, std::string> files;
    for (const std::string& g : groups_) {
      files[g] =
          ReadFile(other.Path() / "machine/drive_c/ProgramData/Kestrova/Data" / g / "data.db");
    }
    return files;
  }

  // Runs the updater once; its outcomes by group.
  std::map<std::string, std::string> UpdateOnce() {
    std::this_thread::sleep_for(1100ms);  // a log of its own: the log's name counts seconds
    const std::size_t logsBefore = UpdaterLogs().size();
    Child updater("Aktualizator.exe", {" SLEEP_OFF"}, Env());
    EXPECT_EQ(updater.Wait(120s), 0);
    const std::vector<fs::path> logs = UpdaterLogs();
    std::map<std::string, std::string> byGroup;
    if (logs.size() != logsBefore + 1) {
      ADD_FAILURE() << "the updater wrote " << logs.size() - logsBefore << " logs";
      return byGroup;
    }
    const std::vector<std::string> outcomes = OutcomesInLog(logs.back().string());
    std::vector<std::string> sorted = groups_;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(outcomes.size(), sorted.size());
    for (std::size_t i = 0; i < outcomes.size() && i < sorted.size(); ++i)
      byGroup[sorted[i]] = outcomes[i];
    return byGroup;
  }

  testing_support::TemporaryFolder folder_{"kv-aktualizator-"};
  std::unique_ptr<DataServerProcess> server_;
  std::map<std::string, std::string> env_;
  fs::path dataDir_;
  std::vector<std::string> groups_;
};

TEST_F(AktualizatorTest, SleepOffUpdatesEveryTickedGroupOnceAndEndsWithZero) {
  Prepare();
  testing_support::DownloadedYesterday(SettingsFile(), groups_);
  std::map<std::string, fs::file_time_type> before;
  for (const std::string& g : groups_) before[g] = fs::last_write_time(QuoteFile(g));
  std::this_thread::sleep_for(20ms);  // a rebuilt file gets a later time

  Child updater("Aktualizator.exe", {" SLEEP_OFF"}, Env());
  ASSERT_EQ(updater.Wait(120s), 0);

  const std::vector<fs::path> logs = UpdaterLogs();
  ASSERT_EQ(logs.size(), 1u);
  const std::vector<std::string> outcomes = OutcomesInLog(logs[0].string());
  EXPECT_EQ(outcomes, std::vector<std::string>(groups_.size(), net::kOutcomeFull));
  for (const std::string& g : groups_) {
    EXPECT_GT(fs::last_write_time(QuoteFile(g)), before[g]) << g << " was not rebuilt";
    Child check("kvdata", {"check", QuoteFile(g).string()}, Env());
    EXPECT_EQ(check.Wait(30s), 0) << g;
  }
}

TEST_F(AktualizatorTest, AFailedGroupMakesTheExitCodeOneAndKeepsItsData) {
  Prepare();
  // From now on every archive request fails.
  server_.reset();
  server_ = std::make_unique<DataServerProcess>(
      std::vector<std::string>{"--groups", "3", "--instruments", "4", "--days", "30", "--fault",
                               "get_zip_dane_pro.php=status:500*1000"});
  env_["KESTROVA_DATA_SERVER"] = server_->Host();
  testing_support::DownloadedYesterday(SettingsFile(), groups_);
  std::map<std::string, std::string> before;
  for (const std::string& g : groups_) before[g] = ReadFile(QuoteFile(g));

  Child updater("Aktualizator.exe", {" SLEEP_OFF"}, Env());
  EXPECT_EQ(updater.Wait(120s), 1);
  const std::vector<fs::path> logs = UpdaterLogs();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(OutcomesInLog(logs[0].string()),
            std::vector<std::string>(groups_.size(), net::kOutcomeFullFailed));
  for (const std::string& g : groups_) EXPECT_EQ(ReadFile(QuoteFile(g)), before[g]) << g;
}

TEST_F(AktualizatorTest, ASecondCopyEndsAtOnceAndAKilledCopyKeepsTheOldQuoteFile) {
  // The first archive request of the updater is held for a while: the
  // updater is then in the middle of its first group.
  Prepare();
  server_.reset();
  server_ = std::make_unique<DataServerProcess>(
      std::vector<std::string>{"--groups", "3", "--instruments", "4", "--days", "30", "--fault",
                               "get_zip_dane_pro.php=delay:6000*1"});
  env_["KESTROVA_DATA_SERVER"] = server_->Host();
  testing_support::DownloadedYesterday(SettingsFile(), groups_);
  std::map<std::string, std::string> before;
  for (const std::string& g : groups_) before[g] = ReadFile(QuoteFile(g));

  Child first("Aktualizator.exe", {" SLEEP_OFF"}, Env());
  ASSERT_TRUE(WaitFor([&] { return GetZipRequests() == 1; }, 60s));

  const auto started = std::chrono::steady_clock::now();
  Child second("Aktualizator.exe", {" SLEEP_OFF"}, Env());
  EXPECT_EQ(second.Wait(20s), 3);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  // The first has no outcome to log yet, and the second logged nothing: the
  // one log is the first's own, made when it began, still without a line.
  const std::vector<fs::path> logs = UpdaterLogs();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(ReadFile(logs[0]), "");

  first.Signal(SIGKILL);
  EXPECT_EQ(first.Wait(10s), 128 + SIGKILL);
  for (const std::string& g : groups_) {
    EXPECT_EQ(ReadFile(QuoteFile(g)), before[g]) << g;
    Child check("kvdata", {"check", QuoteFile(g).string()}, Env());
    EXPECT_EQ(check.Wait(30s), 0) << g;
  }

  // The killed copy left no lock behind: the next one runs and succeeds.
  Child next("Aktualizator.exe", {" SLEEP_OFF"}, Env());
  EXPECT_EQ(next.Wait(120s), 0);
}

TEST_F(AktualizatorTest, SleepRepeatsTheUpdateUntilEnded) {
  Prepare();
  testing_support::DownloadedYesterday(SettingsFile(), groups_);
  // Rounds more than a second apart, so that each writes a log of its own
  // (the log's name counts seconds).
  Child updater("Aktualizator.exe", {"SLEEP"}, Env({{kWaitOverride, "1100"}}));
  // Two whole updates: two logs, each with an outcome line for every group.
  ASSERT_TRUE(WaitFor(
      [&] {
        const auto logs = UpdaterLogs();
        return logs.size() >= 2 && OutcomesInLog(logs[1].string()).size() == groups_.size();
      },
      120s));
  EXPECT_FALSE(updater.Wait(0ms));  // still running
  updater.Signal(SIGTERM);
  EXPECT_TRUE(updater.Wait(10s));
  // The first round fetches the groups last fetched yesterday; the later
  // ones find the server unchanged.
  const std::vector<fs::path> logs = UpdaterLogs();
  for (std::size_t i = 0; i < logs.size(); ++i) {
    const auto outcomes = OutcomesInLog(logs[i].string());
    if (outcomes.size() < groups_.size()) continue;  // the round that was ended
    EXPECT_EQ(outcomes, std::vector<std::string>(
                            groups_.size(), i == 0 ? net::kOutcomeFull : net::kOutcomeUnchanged));
  }
}

// Right after the setup the server has nothing newer: no archive is asked
// for, and every quote file stays as it was, not even rewritten; so does
// settings.db (the groups' Indeks rows are already what the index gives).
TEST_F(AktualizatorTest, AnUnchangedServerRightAfterTheSetupFetchesNoArchive) {
  Prepare();
  const int archivesBefore = GetZipRequests();
  const auto before = States();
  const std::string settingsBefore = ReadFile(SettingsFile());
  const auto settingsTime = fs::last_write_time(SettingsFile());
  std::this_thread::sleep_for(20ms);  // a rewritten file would get a later time

  const auto outcomes = UpdateOnce();
  for (const std::string& g : groups_) EXPECT_EQ(outcomes.at(g), net::kOutcomeUnchanged) << g;
  EXPECT_EQ(GetZipRequests(), archivesBefore);
  EXPECT_TRUE(States() == before);
  EXPECT_TRUE(ReadFile(SettingsFile()) == settingsBefore) << "settings.db changed";
  EXPECT_EQ(fs::last_write_time(SettingsFile()), settingsTime) << "settings.db was written";
}

// One instrument of one group gained a day: that group alone is fetched, and
// every quote file is what a full download from this server builds.
TEST_F(AktualizatorTest, ANewDayOfOneInstrumentFetchesItsGroupAloneAsAFullRoundBuildsIt) {
  Prepare();
  RestartServer({"--new-day", "Fundusze_Inwestycyjne:2"});
  const auto before = States();

  const auto outcomes = UpdateOnce();
  EXPECT_EQ(ArchiveRequests(), std::vector<std::string>{"Fundusze_Inwestycyjne"});
  EXPECT_EQ(outcomes.at("Fundusze_Inwestycyjne"), net::kOutcomeFull);
  const auto full = FullRoundFiles();
  for (const std::string& g : groups_) {
    EXPECT_EQ(ReadFile(QuoteFile(g)), full.at(g)) << g << " differs from a full round's";
    if (g == "Fundusze_Inwestycyjne") continue;
    EXPECT_EQ(outcomes.at(g), net::kOutcomeUnchanged) << g;
    EXPECT_TRUE(StateOf(g) == before.at(g)) << g << " was rewritten";
  }
  EXPECT_NE(ReadFile(QuoteFile("Fundusze_Inwestycyjne")), before.at("Fundusze_Inwestycyjne").bytes);
}

// An instrument the index no longer lists, and a group whose last complete
// download is from yesterday: each of those groups is fetched whole.
TEST_F(AktualizatorTest, ARemovedInstrumentOrYesterdaysDownloadFetchesThatGroupWhole) {
  struct Case {
    const char* label;
    std::vector<std::string> server;  // options of the server after the setup
    const char* yesterday;            // a group last fetched yesterday, or ""
    const char* fetched;
  };
  const Case cases[] = {
      {"removed instrument", {"--remove", "Indexy_GPW:2"}, "", "Indexy_GPW"},
      {"yesterday's download", {}, "Akcje", "Akcje"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    groups_.clear();
    Prepare();
    RestartServer(c.server);
    if (*c.yesterday) testing_support::DownloadedYesterday(SettingsFile(), {c.yesterday});
    const auto before = States();

    const auto outcomes = UpdateOnce();
    EXPECT_EQ(ArchiveRequests(), std::vector<std::string>{c.fetched});
    for (const std::string& g : groups_) {
      if (g == c.fetched) {
        EXPECT_EQ(outcomes.at(g), net::kOutcomeFull);
        EXPECT_NE(StateOf(g).inode, before.at(g).inode) << g << " was not rebuilt";
      } else {
        EXPECT_EQ(outcomes.at(g), net::kOutcomeUnchanged) << g;
        EXPECT_TRUE(StateOf(g) == before.at(g)) << g << " was rewritten";
      }
    }
    const auto full = FullRoundFiles();
    EXPECT_EQ(ReadFile(QuoteFile(c.fetched)), full.at(c.fetched));
    // The next round finds the group current.
    EXPECT_EQ(UpdateOnce().at(c.fetched), net::kOutcomeUnchanged);
  }
}

// With a display the updater shows a window of class "TAktualizatorKV" (the
// class both the setup and the removal close); closing it ends the updater.
TEST_F(AktualizatorTest, OnADisplayTheSetupFindsTheUpdatersWindowAndClosesIt) {
  testing_support::XvfbDisplay server;
  if (server.Display().empty()) GTEST_SKIP() << "no Xvfb to run a display";
  Prepare();
  Child updater("Aktualizator.exe", {"SLEEP"},
                Env({{"DISPLAY", server.Display()}, {kWaitOverride, "600000"}}));

  const char* old = getenv("DISPLAY");
  const std::string oldDisplay = old ? old : "";
  setenv("DISPLAY", server.Display().c_str(), 1);
  std::unique_ptr<platform::WindowSystem> windows = platform::MakeHostWindowSystem();
  if (old)
    setenv("DISPLAY", oldDisplay.c_str(), 1);
  else
    unsetenv("DISPLAY");
  ASSERT_TRUE(windows);
  // Windows are found only when their program belongs to the machine: here
  // the updater runs from the build's folder.
  platform::ScopedMachineRoot programsMachine(KESTROVA_BIN_DIR);
  std::optional<platform::WindowHandle> window;
  ASSERT_TRUE(WaitFor(
      [&] { return (window = windows->FindWindowByClass("TAktualizatorKV")).has_value(); }, 20s));
  EXPECT_EQ(windows->WindowProcessId(*window), static_cast<uint32_t>(updater.Pid()));
  windows->SendCloseRequest(*window, 5000);
  EXPECT_EQ(updater.Wait(10s), 0);
}

// With its window (as the setup's finish page starts it) one update writes
// one download log, as without: naming the ticked groups claims none.
TEST_F(AktualizatorTest, OnADisplayOneUpdateWritesOneLog) {
  testing_support::XvfbDisplay server;
  if (server.Display().empty()) GTEST_SKIP() << "no Xvfb to run a display";
  Prepare();
  Child updater("Aktualizator.exe", {" SLEEP_OFF"}, Env({{"DISPLAY", server.Display()}}));
  ASSERT_EQ(updater.Wait(120s), 0);
  const std::vector<fs::path> logs = UpdaterLogs();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(OutcomesInLog(logs[0].string()).size(), groups_.size());
}

TEST(RunModeTest, TheParametersOfTheFinishPageAndTheAutostartEntry) {
  struct Case {
    std::vector<std::string> args;
    std::optional<RunMode> mode;
  };
  const Case cases[] = {
      {{" SLEEP_OFF"}, RunMode::Once},
      {{"SLEEP_OFF"}, RunMode::Once},
      {{"SLEEP"}, RunMode::Repeat},
      {{"sleep"}, RunMode::Repeat},
      {{}, RunMode::Once},
      {{"SLEEPY"}, std::nullopt},
      {{"SLEEP", "SLEEP"}, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunModeFromArguments(c.args), c.mode) << (c.args.empty() ? "(none)" : c.args[0]);
  }
}

// A round succeeds only when settings.db could be read, every ticked group
// has its outcome line and each one says the group arrived: whole
// ("Pobrałem Wszystkie", the first download) or brought up to date
// ("pobrałem Full").
TEST(RoundResultTest, EveryTickedGroupMustArriveWholeOrUpToDate) {
  struct Case {
    const char* what;
    int ticked;
    std::vector<std::string> outcomes;
    bool succeeded;
    bool settingsRead = true;
  };
  const Case cases[] = {
      {"first whole downloads", 2, {net::kOutcomeAll, net::kOutcomeAll}, true},
      {"updates and a first download", 2, {net::kOutcomeFull, net::kOutcomeAll}, true},
      {"one line fewer than groups", 2, {net::kOutcomeAll}, false},
      {"no line for one group", 1, {}, false},
      {"a line more than groups", 1, {net::kOutcomeFull, net::kOutcomeFull}, false},
      {"a failed archive", 2, {net::kOutcomeFull, net::kOutcomeFullFailed}, false},
      {"a failed index", 1, {net::kOutcomeIndexFailed}, false},
      {"nothing ticked", 0, {}, true},
      {"settings.db not read (a wrong key)", 0, {}, false, false},
  };
  for (const Case& c : cases) {
    RoundResult result;
    result.settingsRead = c.settingsRead;
    result.ticked = c.ticked;
    result.outcomes = c.outcomes;
    EXPECT_EQ(result.Succeeded(), c.succeeded) << c.what;
  }
}

// A server whose date list and index announce a day for one instrument of
// Akcje that its archive lacks: the first round fetches the group whole and
// finds the difference left; the next two fetch nothing and say the server
// contradicts itself. Once the server says something else, and on the
// daily round (the last complete download from yesterday), the group is
// fetched again.
TEST_F(AktualizatorTest, AServerThatContradictsItselfIsFetchedOnceUntilItChanges) {
  Prepare();
  const std::vector<std::string> behind = {"--new-day", "Akcje:1", "--archive-behind", "Akcje:1"};
  RestartServer(behind);
  const char* const kNote = "server_inconsistency.txt";
  const std::vector<std::string> expected[] = {
      {net::kOutcomeFull}, {net::kOutcomeInconsistent}, {net::kOutcomeInconsistent}};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    const auto outcomes = UpdateOnce();
    EXPECT_EQ(outcomes.at("Akcje"), expected[round][0]);
    for (const std::string& g : groups_) {
      if (g == "Akcje") continue;
      EXPECT_EQ(outcomes.at(g), net::kOutcomeUnchanged) << g;
    }
    EXPECT_EQ(ArchiveRequests(), std::vector<std::string>{"Akcje"});
    EXPECT_TRUE(fs::exists(dataDir_ / "Data/Akcje" / kNote));
  }
  // What the server says changes: another instrument has a new day.
  std::vector<std::string> changed = behind;
  changed.insert(changed.end(), {"--new-day", "Akcje:2"});
  RestartServer(changed);
  EXPECT_EQ(UpdateOnce().at("Akcje"), net::kOutcomeFull);
  EXPECT_EQ(ArchiveRequests(), std::vector<std::string>{"Akcje"});
  EXPECT_EQ(UpdateOnce().at("Akcje"), net::kOutcomeInconsistent);
  // The daily round.
  testing_support::DownloadedYesterday(SettingsFile(), {"Akcje"});
  EXPECT_EQ(UpdateOnce().at("Akcje"), net::kOutcomeFull);
  EXPECT_EQ(ArchiveRequests(), (std::vector<std::string>{"Akcje", "Akcje"}));
  // A server that agrees with itself again leaves no note behind.
  RestartServer({});
  testing_support::DownloadedYesterday(SettingsFile(), {"Akcje"});
  EXPECT_EQ(UpdateOnce().at("Akcje"), net::kOutcomeFull);
  EXPECT_FALSE(fs::exists(dataDir_ / "Data/Akcje" / kNote));
  EXPECT_EQ(UpdateOnce().at("Akcje"), net::kOutcomeUnchanged);
}

// Rounds that begin within one second: each run writes a log file of its
// own (the name counts seconds; a suffix keeps the later ones apart) and
// counts its own groups only. First three downloads at once, as "kvdata
// update" runs them after the setup, then three rounds of the updater one
// after another from the start of a second.
TEST_F(AktualizatorTest, RoundsWithinOneSecondKeepTheirOwnLogsAndResults) {
  Prepare();
  const auto installLogs = [&] {
    std::vector<fs::path> logs;
    for (const auto& entry : fs::directory_iterator(dataDir_ / "Log")) {
      if (entry.path().filename().string().rfind("Install_", 0) == 0) logs.push_back(entry.path());
    }
    return logs;
  };
  const std::size_t installLogsBefore = installLogs().size();
  {
    std::vector<std::unique_ptr<Child>> runs;
    for (int i = 0; i < 3; ++i) {
      runs.push_back(std::make_unique<Child>(
          "kvdata", std::vector<std::string>{"update", "--changed-only"}, Env()));
    }
    for (auto& run : runs) EXPECT_EQ(run->Wait(120s), 0);
  }
  EXPECT_EQ(installLogs().size(), installLogsBefore + 3);

  using std::chrono::system_clock;
  const auto second = std::chrono::floor<std::chrono::seconds>(system_clock::now());
  std::this_thread::sleep_until(second + 1s);
  const auto started = system_clock::now();
  for (int i = 0; i < 3; ++i) {
    Child updater("Aktualizator.exe", {" SLEEP_OFF"}, Env());
    EXPECT_EQ(updater.Wait(120s), 0) << "round " << i;
  }
  const auto took = system_clock::now() - started;
  const std::vector<fs::path> logs = UpdaterLogs();
  ASSERT_EQ(logs.size(), 3u);
  for (const fs::path& log : logs) {
    EXPECT_EQ(OutcomesInLog(log.string()),
              std::vector<std::string>(groups_.size(), net::kOutcomeUnchanged))
        << log;
  }
  if (took >= 1s) std::cout << "the three rounds took more than one second\n";
}

}  // namespace
}  // namespace kestrova::aktualizator
