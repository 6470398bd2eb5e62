/*
 * Runs one download pass on a worker thread while everything that touches the window is carried
 * out on the main thread. Start spawns the thread; Execute opens the database, reads the group
 * names and, with autoUpdate on, enters the group loop, which is given the worker itself. Received
 * byte counts come in through the handlers that Requests hands out, are thinned by HandWork and
 * completed by FlushProgress. The progress fields have no lock, so those calls belong on one
 * thread, whereas the outcome records are written under a mutex.
 */
#include "net/downloader.h"

#include <exception>

#include "base/dates.h"
#include "base/ticks.h"
#include "db/query_table.h"
#include "db/settings_location.h"
#include "net/group_loop.h"
#include "platform/facilities.h"
#include "platform/host_file.h"
#include "platform/machine.h"
#include "platform/system_clock.h"
#include "platform/user_locale.h"

namespace kestrova::net {
namespace {

// DataDir + LogFileName with one separator between them.
std::string LogPathOf(const std::string& dataDir, std::string name) {
  // One backslash is dropped only when both sides bring one: "C:\App\" and "\Log\a.xml" give
  // "C:\App\Log\a.xml". None is added when both lack it, so one side must supply it.
  if (!dataDir.empty() && dataDir.back() == '\\' && !name.empty() && name.front() == '\\') {
    name.erase(0, 1);
  }
  return dataDir + name;
}

std::string LogPathOf(const DownloaderSettings& settings) {
  return LogPathOf(settings.dataDir, settings.logFileName);
}

// How many names a second may give before the plain one is taken as it is.
constexpr int kLogNameTries = 1000;

}  // namespace

std::string LogFileNameNow() {
  std::string name = "\\Log\\Install_" + base::DataNaTekst(base::Today()) + "_" +
                     platform::TheUserLocale().FormatLongTime(platform::LocalNow()) + ".xml";
  std::string cleaned;
  // The filter runs over the whole name, date included; a time of 14:05:09 ends up as 140509.
  // Windows allows no colon in a file name.
  for (char c : name) {
    if (c != ':' && c != '-') cleaned += c;
  }
  return cleaned;
}

std::string ClaimLogFileName(const std::string& dataDir, const std::string& name) {
  // Splitting at the last dot puts the number before the extension; a name without a dot gets it
  // at the very end.
  const std::size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
  const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  for (int n = 1; n <= kLogNameTries; ++n) {
    const std::string candidate = n == 1 ? name : stem + "_" + std::to_string(n) + extension;
    std::error_code error;
    // Testing for the name and taking it are one step here. A separate existence check would let
    // two runs pick the same name.
    platform::HostFile file = platform::HostFile::CreateExclusive(
        platform::HostPath(LogPathOf(dataDir, candidate)), platform::HostFile::kDefaultMode, error);
    if (file.IsOpen()) return candidate;
    // Only a taken name is worth another number. Any other error ends the search, and the plain
    // name is returned, as it is after the last try.
    if (error != std::errc::file_exists) break;
  }
  return name;
}

// settings_ is declared before logWriter_ and log_ and so is ready when they read it. They must
// use the member, because the parameter has already been moved from.
TPobieracz::TPobieracz(DownloaderSettings settings, platform::MainThread& mainThread,
                       DownloadProgress* progress, db::TDISQLite3Database* wizardDb)
    : settings_(std::move(settings)),
      mainThread_(mainThread),
      progress_(progress),
      wizardDb_(wizardDb),
      logWriter_(LogPathOf(settings_), mainThread),
      log_(&logWriter_, settings_.detailedLog, settings_.sectionLog) {}

TPobieracz::~TPobieracz() {
  // The thread's body works on this object's members, so they may not go before it ends;
  // destroying a joinable std::thread would also terminate the process.
  if (thread_.joinable()) thread_.join();
}

// A group recorded twice keeps one entry in outcomes_, the later one, but has two in
// outcomeOrder_.
void TPobieracz::RecordOutcome(const std::string& group, const std::string& outcome) {
  std::lock_guard lock(outcomesMutex_);
  outcomes_[group] = outcome;
  outcomeOrder_.emplace_back(group, outcome);
}

std::vector<std::pair<std::string, std::string>> TPobieracz::OutcomesSoFar() const {
  std::lock_guard lock(outcomesMutex_);
  // The copy is made while the lock is held, so the caller can walk it while the worker appends.
  return outcomeOrder_;
}

void TPobieracz::Start() {
  // A finished thread stays joinable until it is joined, so a second call does nothing even after
  // the work has ended. The end handler is read on the new thread without a lock and must be set
  // before this call.
  if (thread_.joinable()) return;
  thread_ = std::thread([this] {
    Execute();
    if (endHandler_) mainThread_.RunAndWait(endHandler_);
    ended_ = true;
  });
}

void TPobieracz::Execute() {
  const uint32_t start = base::Ticks();
  reCheckInterval = kReCheckIdle;
  if (settings_.detailedLog || settings_.sectionLog) {
    log_.Loguj("<P>Thread " + std::to_string(172032));
  }
  try {
    OpenConnection();
    groupNames_.clear();
    Wczytaj_Grupy();
    if (settings_.autoUpdate) {
      RunGroupLoop(*this);
    } else {
      log_.Detail("Aktualizacja automatyczna wylaczona");
    }
    log_.Detail("Timer: " + std::to_string(reCheckInterval));
    db_.Close();
    groupNames_.clear();
    if (settings_.detailedLog || settings_.sectionLog) {
      log_.Loguj("</P>Thread " + std::to_string(base::Ticks() - start) + "ms");
    }
  } catch (const std::exception& e) {
    // An exception leaving the thread's function would terminate the process. The throw skipped
    // the normal close, so the connection is closed here.
    log_.Failure(std::string("EXCEPT Line 4932: ") + e.what());
    db_.Close();
  }
}

// The worker's own connection. With "Encrypt" the opening may turn the
// plain file into an encrypted one (or back) by replacing it; the wizard's
// connection would then go on with the replaced file, and what it wrote
// afterwards would be lost. So the opening runs on the main thread, between
// two of the wizard's statements, with the wizard's connection closed while
// the file may be replaced (Windows replaces no file another connection
// holds open), and reopened afterwards with the key the file now has.
void TPobieracz::OpenConnection() {
  mainThread_.RunAndWait([this] {
    // Never inside one of the wizard's transactions, which closing would
    // roll back: the file then stays as it is found.
    const bool released = wizardDb_ && wizardDb_->Connected() && wizardDb_->TransactionDepth() == 0;
    if (released) wizardDb_->Close();
    db::OtworzUstawienia(db_, settings_.dataDir, settings_.databaseKey, &log_);
    // Nothing is left to do without a wizard connection or with one that was already closed. One
    // kept open by a transaction goes on: it may get the key but is not reopened.
    if (!wizardDb_ || (!released && !wizardDb_->Connected())) return;
    try {
      if (db_.Connected() && wizardDb_->DatabaseName() == db_.DatabaseName()) {
        wizardDb_->SetPassword(db_.HasPassword() ? settings_.databaseKey : std::string());
      }
      // Stands outside the name check, so a released connection is reopened even when db_ is not
      // connected or uses another file.
      if (released) wizardDb_->Open();
    } catch (const std::exception& e) {
      log_.Failure(std::string("EXCEPT Line 4932: ") + e.what());
    }
  });
}

void TPobieracz::Wczytaj_Grupy() {
  const uint32_t start = base::Ticks();
  log_.Section("<P>Wczytaj_Grupy");
  try {
    groupNames_.clear();
    db::TSQLiteTable names(db_, "SELECT Name FROM LstGrp order by NRID");
    for (; !names.Eof(); names.Next()) groupNames_.push_back(names.FieldAsString("Name"));
  } catch (const std::exception& e) {
    // The failure stops here, and Execute goes on with the names read so far.
    log_.Failure(std::string("EXCEPT : ") + e.what());
  }
  log_.Section("</P>Wczytaj_Grupy " + std::to_string(base::Ticks() - start) + "ms");
}

// The wait lets callers capture their arguments by reference, and the early return lets steps use
// progress_ without a null check.
void TPobieracz::RunOnMainThread(const std::function<void()>& step) {
  if (settings_.silent || !progress_) return;
  mainThread_.RunAndWait(step);
}

void TPobieracz::ShowGroupStatus(const std::string& group, const std::string& status) {
  RunOnMainThread([&] {
    progress_->AnimateRow(group);
    progress_->SetRowStatus(group, status);
    progress_->StartDownloadTimer();
  });
}

void TPobieracz::MarkGroupDone(const std::string& group, bool ok) {
  RunOnMainThread([&] { progress_->FinishRow(group, ok); });
}

void TPobieracz::SetProgressMax(int64_t maximum) {
  RunOnMainThread([&] { progress_->SetProgressMax(static_cast<int32_t>(maximum)); });
}

void TPobieracz::SetProgressPosition(int64_t position) {
  RunOnMainThread([&] { progress_->SetProgressPosition(static_cast<int32_t>(position)); });
}

void TPobieracz::HandWorkBegin(int64_t total) {
  // A total of zero or less leaves the previous maximum standing.
  if (total <= 0) return;
  progressMax_ = total;
  SetProgressMax(total);
}

void TPobieracz::HandWork(int64_t received) {
  progressPosition_ = received;
  const auto now = std::chrono::steady_clock::now();
  // After a step at 0 ms, a figure at 20 ms is held and one at 60 ms is shown. The figure equal to
  // the maximum passes at once.
  if (now - lastProgress_ < kProgressInterval && received != progressMax_) {
    progressHeld_ = true;
    return;
  }
  lastProgress_ = now;
  progressHeld_ = false;
  SetProgressPosition(received);
}

// Needed after a transfer whose last figure was held, since no later call would bring it to the
// window.
void TPobieracz::FlushProgress() {
  if (!progressHeld_) return;
  progressHeld_ = false;
  lastProgress_ = std::chrono::steady_clock::now();
  SetProgressPosition(progressPosition_);
}

// The handlers and the log pointer refer to this worker, so the result must not outlive it.
DownloaderRequests TPobieracz::Requests() {
  DownloaderRequests requests;
  requests.connection = settings_.connection;
  requests.log = &log_;
  requests.progress.workBegin = [this](int64_t total) { HandWorkBegin(total); };
  requests.progress.work = [this](int64_t received) { HandWork(received); };
  return requests;
}

}  // namespace kestrova::net
