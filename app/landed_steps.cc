#include "app/landed_steps.h"

#include "db/database_key.h"
#include "db/set_aside_groups.h"
#include "db/settings_location.h"
#include "install/install_layout.h"
#include "install/registry_entries.h"
#include "install/service_control.h"
#include "install/set_aside.h"
#include "install/setup_files.h"
#include "install/shell_integration.h"
#include "install/uninstall.h"
#include "logs/install_log.h"
#include "net/connection_settings.h"
#include "net/download_progress.h"
#include "net/download_start.h"
#include "net/downloader.h"
#include "net/group_list.h"
#include "net/group_loop.h"
#include "net/program_files.h"
#include "net/program_files_check.h"
#include "net/wizard_context.h"

namespace kestrova::app {

// mainThread and run are held by reference and must outlive this object. The constructor and
// destructor are defined here because worker_ is a unique_ptr to a type the header only declares,
// and deleting it needs the complete type.
LandedInstallationSteps::LandedInstallationSteps(platform::MainThread& mainThread, RunContext& run)
    : mainThread_(mainThread), run_(run) {}

// The worker, when one was started, has ended before the program does: its
// end handler leads to the finish page, the only way out of the download.
LandedInstallationSteps::~LandedInstallationSteps() = default;

net::WizardContext LandedInstallationSteps::Context() {
  const install::InstallationChoices& choices = run_.install.choices;
  const install::InstallationSettings& settings = run_.install.settings;
  net::WizardContext context;
  context.db = &run_.database;
  context.installLog = &run_.log;
  context.databaseKey = db::KluczBazy(settings);
  context.connection.host = settings.dataServerHost;
  context.connection.caFile = settings.dataServerCaFile;
  context.connection.cookies = &run_.cookies;
  context.connection.eventPump = run_.eventPump;
  // The fields of the connection page count only while its proxy box is ticked.
  if (choices.cbProxy) {
    context.connection.proxyHost = choices.edtProxy;
    context.connection.proxyPort = net::PortFromText(choices.edtPort);
  }
  context.connection.useProxy = choices.cbProxy;
  context.progress = progress_;
  context.dataDir = DataDir();
  context.installDir = choices.katalogExe;
  context.diagnosticMode = run_.install.state.DiagnosticMode;
  return context;
}

// Has to come before UtworzKatalogi, which takes katalogExe from this copy.
void LandedInstallationSteps::Choose(const install::InstallationChoices& choices) {
  run_.install.choices = choices;
}

void LandedInstallationSteps::Deinstall(bool full) { install::Deinstall(full, &run_.log); }

int LandedInstallationSteps::StanUslugi(const std::string& displayName) {
  return install::StanUslugi(displayName);
}

void LandedInstallationSteps::UruchomUsluge(const std::string& name) {
  install::UruchomUsluge(name);
}

std::string LandedInstallationSteps::ProgramFilesDir() { return install::KatalogProgramow(); }

std::string LandedInstallationSteps::DataDir() {
  // The set-aside steps run before the folders are made: they get the data
  // directory as UtworzKatalogi will work it out.
  const std::string& set = run_.install.locations.dataDir;
  return set.empty() ? install::SetupDataDirectory(&run_.log) : set;
}

bool LandedInstallationSteps::UtworzKatalogi() {
  // InstallStepError (no vendor directory) reaches the driver, which stops.
  run_.install.locations = install::UtworzKatalogi(run_.install.choices.katalogExe, &run_.log);
  return true;
}

bool LandedInstallationSteps::UsunStarePliki() { return install::UsunStarePliki(run_.install); }
void LandedInstallationSteps::ZapiszPortfele() {
  install::ZapiszPortfele(run_.install.locations, &run_.log);
}

void LandedInstallationSteps::ZapiszPlikiZasobow() {
  install::ZapiszPlikiZasobow(run_.install.choices.katalogExe, run_.install.status, &run_.log);
}

void LandedInstallationSteps::TworzWpisy() { install::TworzWpisy(run_.install, &run_.log); }

void LandedInstallationSteps::RejestrujRozszerzenie() {
  install::RejestrujRozszerzenie(run_.install.choices.katalogExe);
}

void LandedInstallationSteps::PrzygotujBaze() { db::PrzygotujBaze(run_.database, &run_.log); }

void LandedInstallationSteps::PobierzListePlikow() { net::PobierzListePlikow(Context()); }

void LandedInstallationSteps::SprawdzPliki(bool fetchNow, std::vector<std::string>& components) {
  net::SprawdzPliki(Context(), fetchNow, components);
}

bool LandedInstallationSteps::PobierzLstInw(std::optional<net::OfferedGroups>& offered) {
  return net::PobierzLstInw(Context(), &offered);
}

void LandedInstallationSteps::StartDownload(const net::GroupChoices& choices,
                                            net::DownloadProgress& progress,
                                            const std::function<void()>& onEnd) {
  if (!run_.install.state.RepairMode) progress_ = &progress;
  const bool fullInstall = run_.install.state.FullInstall;
  downloadStarted_ = fullInstall;
  chosen_ = choices;
  worker_ = net::StartDownloadSequence(Context(), choices, fullInstall, mainThread_, onEnd);
  // A start that failed (written to the install log) downloads nothing; the
  // download is over at once rather than never.
  if (fullInstall && !worker_ && onEnd) {
    PutBackMissingProgramFiles();
    onEnd();
  }
}

MissingParts LandedInstallationSteps::NotArrived() {
  MissingParts missing;
  if (downloadStarted_) {
    const std::map<std::string, std::string> none;
    const auto& outcomes = worker_ ? worker_->Outcomes() : none;
    for (const std::string& name : net::TickedGroups(chosen_)) {
      const auto outcome = outcomes.find(name);
      if (outcome == outcomes.end() ||
          (outcome->second != net::kOutcomeFull && outcome->second != net::kOutcomeAll)) {
        missing.groups.push_back(name);
      }
    }
  }
  if (run_.database.Connected()) missing.programFiles = net::ProgramFilesNotInPlace(Context());
  return missing;
}

void LandedInstallationSteps::CopyLinkedDates() {
  // After a start without a worker the end of the download has already
  // closed the connection; there is nothing left to complete then.
  if (!run_.database.Connected()) return;
  net::CopyLinkedDates(run_.database);
}

void LandedInstallationSteps::StartUpdaterService() {
  // The closing is handed over as a callback, so EndOfDownloadSteps sets its moment;
  // CopyLinkedDates does nothing after it.
  install::EndOfDownloadSteps(run_.install.choices.katalogExe, [this] { run_.database.Close(); });
}

void LandedInstallationSteps::FinishEarlierSetAside() {
  db::FinishEarlierSetAsides(DataDir(), run_.install.setAside, db::KluczBazy(run_.install.settings),
                             &run_.log, run_.install.choices.katalogExe);
}

bool LandedInstallationSteps::SetAsideEarlierVersion() {
  return install::SetAsideEarlierVersion(DataDir(), run_.install.setAside, &run_.log);
}

void LandedInstallationSteps::PutBackMissingProgramFiles() {
  install::PutBackProgramFiles(run_.install.setAside, &run_.log);
}

void LandedInstallationSteps::PutBackMissingGroups() {
  db::PutBackMissingGroups(DataDir(), &run_.database, run_.install.setAside,
                           db::KluczBazy(run_.install.settings), &run_.log);
}

// Meaningful only after both put-back steps have run.
install::RestoredParts LandedInstallationSteps::RestoredEarlierParts() {
  return run_.install.setAside.restored;
}

}  // namespace kestrova::app
