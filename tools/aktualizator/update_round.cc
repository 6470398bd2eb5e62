#include "tools/aktualizator/update_round.h"

#include <fstream>

#include "db/query_table.h"
#include "db/settings_database.h"
#include "db/settings_location.h"
#include "db/database_key.h"
#include "install/dates.h"
#include "install/installation_settings.h"
#include "install/registry_settings.h"
#include "net/group_loop.h"
#include "net/request_settings.h"
#include "platform/machine.h"
#include "platform/special_folders.h"
#include "platform/text_encoding.h"
#include "platform/user_locale.h"

namespace kestrova::aktualizator {
namespace {

// The groups the update will handle, read before the worker starts.
int TickedGroups(const std::string& dataDir) {
  db::TDISQLite3Database settings;
  std::string key;
  try {
    key = db::KluczBazy();
  } catch (const std::exception&) {
    key.clear();
  }
  const std::string file = platform::HostPath(db::DownloaderSettingsPath(dataDir)).string();
  if (!db::OtworzDoOdczytu(settings, file, key)) return 0;
  db::TSQLiteTable rows(settings, "Select Count(*) AS Ile From LstGrp Where (WL=1)");
  return rows.Eof() ? 0 : std::stoi("0" + rows.FieldAsString("Ile"));
}

}  // namespace

bool RoundResult::Succeeded() const {
  if (static_cast<int>(outcomes.size()) != ticked) return false;
  for (const std::string& outcome : outcomes) {
    if (outcome != net::kOutcomeFull && outcome != net::kOutcomeAll) return false;
  }
  return true;
}

std::string UpdaterLogFileName() {
  std::string name = "\\Log\\Aktualizator_" + install::DataNaTekst(install::Today()) + "_" +
                     platform::TheUserLocale().FormatLongTime(platform::LocalNow()) + ".xml";
  std::string cleaned;
  for (char c : name) {
    if (c != ':' && c != '-' && c != ' ') cleaned += c;
  }
  return cleaned;
}

net::PobieraczSettings UpdaterSettings(const std::string& dataDir) {
  net::PobieraczSettings settings;
  settings.dataDir = dataDir;
  settings.silent = true;
  settings.tempDir = dataDir + "Temp\\";
  settings.autoUpdate = true;
  settings.logFileName = UpdaterLogFileName();
  settings.host = install::Settings().dataServerHost;
  try {
    settings.useProxy = install::CzytajUstawienie(install::kKluczProduktu, "PE") == "1";
    if (settings.useProxy) {
      settings.proxyHost = install::CzytajUstawienie(install::kKluczProduktu, "PA");
      settings.proxyPort = net::PortFromText(install::CzytajUstawienie(install::kKluczProduktu, "PP"));
    }
  } catch (const std::exception&) {
    settings.useProxy = false;  // no product key: a direct connection
  }
  return settings;
}

UpdateRound::UpdateRound(std::string dataDir, platform::QueuedMainThread& mainThread)
    : dataDir_(std::move(dataDir)), mainThread_(mainThread) {}

UpdateRound::~UpdateRound() {
  // The worker's thread may still hand steps over: serve them until it ends.
  if (worker_) mainThread_.RunUntil([this] { return worker_->Ended(); });
}

void UpdateRound::Start() {
  result_ = RoundResult();
  result_.ticked = TickedGroups(dataDir_);
  worker_ = std::make_unique<net::TPobieracz>(UpdaterSettings(dataDir_), mainThread_, nullptr,
                                              nullptr);
  result_.logPath = worker_->LogPath();
  worker_->Start();
}

bool UpdateRound::Poll() {
  if (!worker_) return true;
  mainThread_.ProcessPending();
  if (!worker_->Ended()) return false;
  result_.reCheckInterval = worker_->reCheckInterval;
  worker_.reset();
  result_.outcomes = OutcomesInLog(platform::HostPath(result_.logPath).string());
  return true;
}

std::vector<std::string> OutcomesInLog(const std::string& file) {
  std::vector<std::string> outcomes;
  std::ifstream in(file, std::ios::binary);
  const std::string prefix = net::kOutcomePrefix;
  for (std::string raw; std::getline(in, raw);) {
    const std::string line = platform::Cp1250ToUtf8(raw);
    const size_t at = line.find(prefix);
    if (at == std::string::npos) continue;
    std::string outcome = line.substr(at + prefix.size());
    while (!outcome.empty() && (outcome.back() == '\r' || outcome.back() == '\n')) outcome.pop_back();
    outcomes.push_back(outcome);
  }
  return outcomes;
}

std::string DataDirectory() {
  try {
    auto folder = platform::ShellFolder(platform::RootKey::LocalMachine, "Common AppData");
    return folder ? *folder + "\\Kestrova\\" : std::string();
  } catch (const std::exception&) {
    return {};
  }
}

}  // namespace kestrova::aktualizator
