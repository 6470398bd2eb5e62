/*
 * Runs one update: Start reads the ticked groups, builds the worker's settings and launches the
 * worker; the owner then calls Poll until it returns true and takes the Result. The worker passes
 * steps through the queued main thread, so they are carried out inside Poll, or in the destructor
 * when a round is dropped early. Outcomes come from the worker itself and go both to the result
 * and, when there is one, to the board.
 */
#include "tools/aktualizator/update_round.h"

#include <sstream>

#include "base/dates.h"
#include "db/database_key.h"
#include "db/query_table.h"
#include "db/settings_database.h"
#include "db/settings_location.h"
#include "install/installation_settings.h"
#include "install/registry_settings.h"
#include "net/group_loop.h"
#include "net/request_settings.h"
#include "net/update_rule.h"
#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/text_encoding.h"
#include "platform/user_locale.h"

namespace kestrova::aktualizator {
namespace {

// The groups the update will handle, read before the worker starts, in the
// order of the worker's group loop; READ tells whether settings.db could be
// read at all (a key that does not open it reads no groups, which is no
// success).
std::vector<std::string> TickedGroups(const std::string& dataDir, const std::string& key,
                                      bool& read) {
  std::vector<std::string> names;
  for (const TickedGroup& group : TickedGroupsOf(dataDir, key, &read)) names.push_back(group.name);
  return names;
}

}  // namespace

std::vector<TickedGroup> TickedGroupsOf(const std::string& dataDir, const std::string& key,
                                        bool* read) {
  db::TDISQLite3Database settings;
  const std::string file = platform::HostPath(db::DownloaderSettingsPath(dataDir)).string();
  std::vector<TickedGroup> groups;
  const bool opened = db::OpenSettingsForReading(settings, file, key);
  // Tells a database that could not be opened from one with no ticked groups, since both return an
  // empty list.
  if (read != nullptr) *read = opened;
  if (!opened) return groups;
  db::TSQLiteTable rows(settings, "Select Name, G3 From LstGrp Where (WL=1) order by Name");
  for (; !rows.Eof(); rows.Next()) {
    groups.push_back({rows.FieldAsString("Name"), rows.FieldAsString("G3")});
  }
  return groups;
}

bool RoundResult::Succeeded() const {
  // Fewer outcomes than ticked groups means the loop broke off, which is a failure even if those
  // written are good. With settings read and nothing ticked, 0 equals 0 and the round succeeds.
  if (!settingsRead || static_cast<int>(outcomes.size()) != ticked) return false;
  for (const std::string& outcome : outcomes) {
    if (!net::IsGoodOutcome(outcome)) return false;
  }
  return true;
}

std::string UpdaterLogFileName() {
  std::string name = "\\Log\\Aktualizator_" + base::DataNaTekst(base::Today()) + "_" +
                     platform::TheUserLocale().FormatLongTime(platform::LocalNow()) + ".xml";
  std::string cleaned;
  for (char c : name) {
    // A colon is not allowed in a Windows file name. A time formatted as 14:03:09 ends up as
    // 140309.
    if (c != ':' && c != '-' && c != ' ') cleaned += c;
  }
  return cleaned;
}

net::DownloaderSettings UpdaterSettings(const std::string& dataDir,
                                        const install::InstallationSettings& installation) {
  net::DownloaderSettings settings;
  settings.dataDir = dataDir;
  settings.silent = true;
  settings.tempDir = dataDir + "Temp\\";
  settings.autoUpdate = true;
  // This claims a log name, so call the function when a round is about to start and not just to
  // look at the settings.
  settings.logFileName = net::ClaimLogFileName(dataDir, UpdaterLogFileName());
  settings.databaseKey = db::KluczBazy(installation);
  settings.connection.host = installation.dataServerHost;
  settings.connection.caFile = installation.dataServerCaFile;
  settings.onlyWhenChanged = true;
  net::ConnectionSettings& connection = settings.connection;
  try {
    // An exception from any of these reads drops the proxy as a whole, even when "PE" was already
    // read as "1".
    connection.useProxy = install::CzytajUstawienie(install::kProductKey, "PE", nullptr) == "1";
    if (connection.useProxy) {
      connection.proxyHost = install::CzytajUstawienie(install::kProductKey, "PA", nullptr);
      connection.proxyPort =
          net::PortFromText(install::CzytajUstawienie(install::kProductKey, "PP", nullptr));
    }
  } catch (const std::exception&) {
    connection.useProxy = false;  // no product key: a direct connection
  }
  return settings;
}

UpdateRound::UpdateRound(std::string dataDir, const install::InstallationSettings& installation,
                         platform::QueuedMainThread& mainThread, GroupBoard* board)
    : dataDir_(std::move(dataDir)),
      installation_(installation),
      mainThread_(mainThread),
      board_(board) {}

UpdateRound::~UpdateRound() {
  // The worker's thread may still hand steps over: serve them until it ends.
  if (worker_) mainThread_.RunUntil([this] { return worker_->Ended(); });
}

void UpdateRound::Start() {
  result_ = RoundResult();
  net::DownloaderSettings settings = UpdaterSettings(dataDir_, installation_);
  // Uses the key just computed, and must come before the worker starts so that the board has its
  // rows when the first step arrives.
  result_.groups = TickedGroups(dataDir_, settings.databaseKey, result_.settingsRead);
  result_.ticked = static_cast<int>(result_.groups.size());
  if (board_) {
    board_->Begin(result_.groups);
    settings.silent = false;  // the window steps fill the board
  }
  worker_ = std::make_unique<net::TPobieracz>(settings, mainThread_, board_, nullptr);
  // The worker's last step on the main thread: once it has run, the worker
  // has nothing left but to end, so the round is over without another look.
  lastStepRun_ = false;
  // Flag and handler are both set before Start, so even a worker that ends at once is noticed.
  worker_->SetEndHandler([this] { lastStepRun_ = true; });
  result_.logPath = worker_->LogPath();
  worker_->Start();
}

bool UpdateRound::Poll() {
  // No worker means not started or already finished, so polling again after the end does no harm
  // and leaves the result as it is.
  if (!worker_) return true;
  // Runs the queued steps first, the end handler among them, so that the test below can see the
  // end in this same call.
  mainThread_.ProcessPending();
  if (board_) board_->SetOutcomes(OwnOutcomes());
  if (!worker_->Ended() && !lastStepRun_) return false;
  // Interval and outcomes are copied out here because the worker is destroyed two lines down.
  // OwnOutcomes reads through worker_ and must not be called after that.
  result_.reCheckInterval = worker_->reCheckInterval;
  result_.outcomes = OwnOutcomes();
  worker_.reset();  // waits for the thread, which has only its end left
  // Steps may have added outcomes since the update of the board above, so it gets the final list
  // too.
  if (board_) board_->SetOutcomes(result_.outcomes);
  return true;
}

std::vector<std::string> UpdateRound::OwnOutcomes() const {
  std::vector<std::string> outcomes;
  for (const auto& [group, outcome] : worker_->OutcomesSoFar()) outcomes.push_back(outcome);
  return outcomes;
}

std::vector<std::string> OutcomesInLog(const std::string& file) {
  std::vector<std::string> outcomes;
  // A file that cannot be read is treated as empty and gives no outcomes.
  std::istringstream in(platform::ReadWholeFile(file).value_or(std::string()));
  const std::string prefix = net::kOutcomePrefix;
  for (std::string raw; std::getline(in, raw);) {
    const std::string line = platform::Cp1250ToUtf8(raw);
    // The prefix may stand anywhere in the line; whatever precedes it is dropped and the text
    // after it is the outcome.
    const size_t at = line.find(prefix);
    if (at == std::string::npos) continue;
    std::string outcome = line.substr(at + prefix.size());
    // getline removes the line feed but leaves the carriage return of a Windows line end, which
    // would otherwise spoil comparisons with the outcome constants.
    while (!outcome.empty() && (outcome.back() == '\r' || outcome.back() == '\n'))
      outcome.pop_back();
    outcomes.push_back(outcome);
  }
  return outcomes;
}

}  // namespace kestrova::aktualizator
