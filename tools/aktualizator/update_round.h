// One update of the data as the updater runs it: the downloader worker and
// its group loop, run for the groups ticked in LstGrp (WL = 1) on the
// machine's settings.db and data directory, with a download log of its own
// in the Log folder. Nothing here needs a window.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "install/installation_settings.h"
#include "net/downloader.h"
#include "platform/main_thread.h"
#include "tools/aktualizator/group_board.h"

namespace kestrova::aktualizator {

/// What one update did.
struct RoundResult {
  bool settingsRead = false;                    // settings.db could be read with the key
  int ticked = 0;                               // groups with WL = 1 when it started
  std::vector<std::string> groups;              // their names, in the order they are handled
  std::vector<std::string> outcomes;            // one per handled group, from its worker
  int32_t reCheckInterval = net::kReCheckIdle;  // the worker's ReCheckInterval
  std::string logPath;                          // Windows path of the download log
  /// settings.db was read and every ticked group was downloaded and rebuilt
  /// or found current.
  bool Succeeded() const;
};

/// A group ticked for the update: its name and the caption the setup's data
/// page showed for it.
struct TickedGroup {
  std::string name;
  std::string caption;
};

/// The groups ticked in LstGrp (WL = 1) of the settings.db in DATA_DIR,
/// in the order the update handles them; empty when it cannot be read
/// (READ, when given, tells which).
std::vector<TickedGroup> TickedGroupsOf(const std::string& dataDir, const std::string& key,
                                        bool* read = nullptr);

/// The updater's download log name for an update started now:
/// "\Log\Aktualizator_" + YYYYMMDD + "_" + the time's digits + ".xml".
std::string UpdaterLogFileName();

/// The worker's settings for the updater on DATA_DIR: no window steps, the
/// data server and database key of INSTALLATION, the proxy the setup stored in
/// the product key ("PE", "PA", "PP"), and a group's complete archive fetched
/// only when the server has something newer for it.
net::DownloaderSettings UpdaterSettings(const std::string& dataDir,
                                        const install::InstallationSettings& installation);

class UpdateRound {
 public:
  /// MAIN_THREAD serves the worker's log lines; its owner calls Poll().
  /// BOARD, when given, receives the worker's window steps and each group's
  /// outcome as it is written.
  UpdateRound(std::string dataDir, const install::InstallationSettings& installation,
              platform::QueuedMainThread& mainThread, GroupBoard* board = nullptr);
  ~UpdateRound();

  /// Counts the ticked groups and starts the worker.
  void Start();
  /// Carries out what the worker handed over; true once it has ended (the
  /// result is then ready).
  bool Poll();
  const RoundResult& Result() const { return result_; }

 private:
  /// The outcomes of this round's worker so far, in the order handled (never
  /// read back from a log, which another run may write too).
  std::vector<std::string> OwnOutcomes() const;

  std::string dataDir_;
  const install::InstallationSettings& installation_;
  platform::QueuedMainThread& mainThread_;
  GroupBoard* board_;
  std::unique_ptr<net::TPobieracz> worker_;
  bool lastStepRun_ = false;  // the worker's end handler ran
  RoundResult result_;
};

/// The outcome lines ("EXCEPT Line 4889: " + outcome) of the download log
/// at the host path FILE, in order.
std::vector<std::string> OutcomesInLog(const std::string& file);

}  // namespace kestrova::aktualizator
