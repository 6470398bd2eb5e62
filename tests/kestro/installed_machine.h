// Test helper: a machine the setup installed unattended from the demo data
// server publishing the real programs of build/bin (AktKVSRV.exe,
// Aktualizator.exe, Kestro.exe), and what the tests read back from it.
#pragma once

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "db/query_table.h"
#include "db/settings_database.h"
#include "db/sqlite_connection.h"
#include "support/program_runs.h"
#include "support/scratch_machine.h"
#include "support/temporary_folder.h"

namespace kestrova::kestro::testing {

namespace fs = std::filesystem;

/// The updater logs in LOG_FOLDER, by name.
inline std::vector<fs::path> UpdaterLogs(const fs::path& logFolder) {
  std::vector<fs::path> logs;
  for (const auto& entry : fs::directory_iterator(logFolder)) {
    if (entry.path().filename().string().rfind("Aktualizator_", 0) == 0)
      logs.push_back(entry.path());
  }
  std::sort(logs.begin(), logs.end());
  return logs;
}

/// The demo data server's arguments publishing the real programs of build/bin.
inline std::vector<std::string> ServerWithThePrograms(std::vector<std::string> args = {}) {
  const fs::path bin = KESTROVA_BIN_DIR;
  args.insert(args.begin(), {"--groups", "3", "--instruments", "4", "--days", "30"});
  for (const char* program : {"AktKVSRV.exe", "Aktualizator.exe", "Kestro.exe"}) {
    args.push_back("--component");
    args.push_back((bin / program).string());
  }
  return args;
}

/// A machine the setup installed unattended from the server HOST (with ENV
/// added to the setup's environment, and PREPARE run on the new machine's
/// root before the setup); the updater the finish page started
/// is let finish, so that a run of the test is the only copy, and a second
/// passes so that the next updater's log is a new file (its name counts
/// seconds).
class InstalledMachine {
 public:
  explicit InstalledMachine(const std::string& host,
                            const std::map<std::string, std::string>& env = {},
                            const std::function<void(const fs::path& root)>& prepare = {}) {
    using namespace std::chrono_literals;
    fs::create_directories(root_);
    if (prepare) prepare(root_);
    installed_ =
        testing_support::RunInstalator(root_, host, "/Repair", env) == 0 &&
        testing_support::WaitUntil(
            [&] { return !Logs().empty() && testing_support::ProcessesRunning(Updater()).empty(); },
            120s);
    logsBefore_ = Logs();
    std::this_thread::sleep_for(1100ms);
  }
  ~InstalledMachine() { testing_support::ScratchMachine::EndProgramsBelow(root_); }

  /// Whether the setup ended 0 and its updater ended in time.
  bool Installed() const { return installed_; }
  const fs::path& Root() const { return root_; }
  fs::path Install() const { return root_ / "drive_c/Program Files/Norvik/Kestrova"; }
  fs::path Data() const { return root_ / "drive_c/ProgramData/Kestrova"; }
  fs::path Updater() const { return Install() / "Aktualizator.exe"; }
  fs::path QuoteFile(const std::string& group) const { return Data() / "Data" / group / "data.db"; }
  std::vector<fs::path> Logs() const { return UpdaterLogs(Data() / "Log"); }
  /// The updater logs written since the installation.
  std::vector<fs::path> NewLogs() const {
    std::vector<fs::path> logs;
    for (const fs::path& log : Logs()) {
      if (std::find(logsBefore_.begin(), logsBefore_.end(), log) == logsBefore_.end()) {
        logs.push_back(log);
      }
    }
    return logs;
  }
  /// The groups of LstGrp with WL = 1, read with KEY (empty: a plain file).
  std::vector<std::string> TickedGroups(const std::string& key = "") const {
    std::vector<std::string> names;
    db::TDISQLite3Database settings;
    if (!db::OpenSettingsForReading(settings, (Data() / "Settings/settings.db").string(), key))
      return names;
    for (db::TSQLiteTable t(settings, "SELECT Name FROM LstGrp WHERE WL = 1 ORDER BY Lp"); !t.Eof();
         t.Next()) {
      names.push_back(t.FieldAsString("Name"));
    }
    return names;
  }
  /// The installed updater, headless, as the finish page runs it.
  std::unique_ptr<testing_support::ProgramRun> StartUpdater(const std::string& host) const {
    return std::make_unique<testing_support::ProgramRun>(
        Updater(), std::vector<std::string>{" SLEEP_OFF"},
        std::map<std::string, std::string>{{"KESTROVA_ROOT", root_.string()},
                                           {"KESTROVA_DATA_SERVER", host},
                                           {"KESTROVA_ASSUME", "yes"},
                                           {"DISPLAY", ""},
                                           {"WAYLAND_DISPLAY", ""},
                                           {"QT_QPA_PLATFORM", ""}});
  }

 private:
  testing_support::TemporaryFolder folder_{"kv-installed-"};
  fs::path root_ = folder_.Path() / "machine";
  bool installed_ = false;
  std::vector<fs::path> logsBefore_;
};

}  // namespace kestrova::kestro::testing
