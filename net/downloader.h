// TPobieracz: the downloader worker. On a thread of its own it opens its own
// connection to settings.db, loads the group names and runs the group loop
// for the groups the user ticked. It never touches the window or the log
// file itself: every log line and each of its four window steps is handed
// to the main thread, which carries it out while the worker waits. When its
// body has returned, the end handler runs on the main thread.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "db/sqlite_connection.h"
#include "logs/download_log.h"
#include "logs/worker_log.h"
#include "net/connection_settings.h"
#include "net/download_progress.h"
#include "net/fund_entry.h"
#include "net/reply_rows.h"
#include "net/request_settings.h"
#include "platform/main_thread.h"

namespace kestrova::net {

/// What the wizard gives the worker before it starts; the worker only reads it.
/// The connection (DataServerHost, UseProxy, ProxyPort, ProxyHost,
/// CookieManager) is the one record both threads use; the rest is the
/// worker's own.
struct DownloaderSettings {
  ConnectionSettings connection;
  std::string dataDir;       // DataDir, ending with "\"
  std::string databaseKey;   // KluczBazy: the key of an encrypted settings.db
  bool silent = false;       // Silent: no window step at all
  std::string tempDir;       // TempDir
  bool autoUpdate = true;    // AutoUpdate
  std::string logFileName;   // LogFileName, relative to DataDir
  bool detailedLog = false;  // DetailedLog
  bool sectionLog = false;   // SectionLog
  /// The updater's rule: a group's complete archive is fetched only when the
  /// server has something newer for it (net/update_rule.h); the setup leaves
  /// it off and always fetches.
  bool onlyWhenChanged = false;
};

/// ReCheckInterval before any group was handled, and after one.
inline constexpr int32_t kReCheckIdle = 7200000;
inline constexpr int32_t kReCheckAfterGroup = 3600000;

/// Progress steps cross to the main thread at most this often (and once more
/// with the last figure), so that a fast link does not wait on the window.
inline constexpr std::chrono::milliseconds kProgressInterval{50};

class TPobieracz {
 public:
  /// PROGRESS may be null (nothing shown at all); WIZARD_DB is the wizard's
  /// connection, through which the group loop reads LstGrp, null when the
  /// worker runs alone (then its own connection serves).
  TPobieracz(DownloaderSettings settings, platform::MainThread& mainThread,
             DownloadProgress* progress, db::TDISQLite3Database* wizardDb);
  /// Waits for the thread when it was started.
  ~TPobieracz();
  TPobieracz(const TPobieracz&) = delete;
  TPobieracz& operator=(const TPobieracz&) = delete;

  /// KoniecPobierania: run on the main thread after Execute has returned.
  /// It must not destroy the worker.
  void SetEndHandler(std::function<void()> handler) { endHandler_ = std::move(handler); }
  /// Starts the thread (once): Execute, then the end handler.
  void Start();
  /// True once the end handler has run (or Execute returned, without one).
  bool Ended() const { return ended_; }

  /// The worker's body; public so that it can run on the calling thread.
  void Execute();

  /// Loguj with the line kinds: section, failure, detailed.
  logs::WorkerLog& Log() { return log_; }
  void Loguj(const std::string& line) { log_.Loguj(line); }

  // The four main-thread steps; none runs when Silent is set.
  void ShowGroupStatus(const std::string& group, const std::string& status);
  void MarkGroupDone(const std::string& group, bool ok);
  void SetProgressMax(int64_t maximum);
  void SetProgressPosition(int64_t position);

  /// What this worker's requests are made with: its connection, its log
  /// and its progress handlers.
  DownloaderRequests Requests();
  /// Hands the last progress position held back to the progress sink.
  void FlushProgress();

  const DownloaderSettings& Settings() const { return settings_; }
  db::TDISQLite3Database& Db() { return db_; }
  /// The connection the group loop reads LstGrp through.
  db::TDISQLite3Database& WizardDb() { return wizardDb_ ? *wizardDb_ : db_; }
  platform::MainThread& MainThread() { return mainThread_; }
  const std::vector<std::string>& GroupNames() const { return groupNames_; }
  /// The path of the download log (DataDir + LogFileName).
  const std::string& LogPath() const { return logWriter_.Path(); }

  int32_t reCheckInterval = kReCheckIdle;  // ReCheckInterval

  /// Notes GROUP's outcome line (worker thread).
  void RecordOutcome(const std::string& group, const std::string& outcome);
  /// Each handled group with the outcome of its last download, by name;
  /// read once the worker ended.
  const std::map<std::string, std::string>& Outcomes() const { return outcomes_; }
  /// The groups handled so far with their outcomes, in the order handled;
  /// may be read from any thread while the worker runs.
  std::vector<std::pair<std::string, std::string>> OutcomesSoFar() const;

  /// Wczytaj_Grupy: GroupNames from LstGrp in NRID order.
  void Wczytaj_Grupy();

  /// The rows of the last index reply (PobierzIdxFull), digest line first.
  ReplyRows& IndexRows() { return indexRows_; }
  /// AllFunds: the instruments of the groups loaded so far, only appended to.
  std::vector<FundEntry>& AllFunds() { return allFunds_; }

 private:
  void OpenConnection();
  void RunOnMainThread(const std::function<void()>& step);
  void HandWorkBegin(int64_t total);
  void HandWork(int64_t received);

  DownloaderSettings settings_;
  platform::MainThread& mainThread_;
  DownloadProgress* progress_;
  db::TDISQLite3Database* wizardDb_;
  db::TDISQLite3Database db_;
  logs::DownloadLog logWriter_;
  logs::WorkerLog log_;
  std::vector<std::string> groupNames_;
  std::map<std::string, std::string> outcomes_;
  mutable std::mutex outcomesMutex_;
  std::vector<std::pair<std::string, std::string>> outcomeOrder_;
  ReplyRows indexRows_;
  std::vector<FundEntry> allFunds_;
  std::function<void()> endHandler_;
  std::thread thread_;
  std::atomic<bool> ended_{false};

  int64_t progressMax_ = 0;
  int64_t progressPosition_ = 0;
  bool progressHeld_ = false;
  std::chrono::steady_clock::time_point lastProgress_{};
};

/// LogFileName for a download started now: "\Log\Install_" + YYYYMMDD + "_" +
/// the long time without ":" and "-" + ".xml".
std::string LogFileNameNow();

/// NAME (a LogFileName) made this run's own: the file DATA_DIR + NAME is
/// created new, never one another run already writes; when that name is
/// taken (two runs started within one second) "_2", "_3" and so on go before
/// ".xml". NAME as it is when the file cannot be made at all.
std::string ClaimLogFileName(const std::string& dataDir, const std::string& name);

}  // namespace kestrova::net
