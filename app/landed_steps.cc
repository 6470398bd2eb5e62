#include "app/landed_steps.h"

#include "db/set_aside_groups.h"
#include "db/settings_location.h"
#include "install/install_layout.h"
#include "install/installation_choices.h"
#include "install/installation_settings.h"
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

LandedInstallationSteps::LandedInstallationSteps(platform::MainThread& mainThread)
    : mainThread_(mainThread) {}

// The worker, when one was started, has ended before the program does: its
// end handler leads to the finish page, the only way out of the download.
LandedInstallationSteps::~LandedInstallationSteps() = default;

void LandedInstallationSteps::Attach(net::DownloadProgress* progress, const RunState* state) {
  progress_ = progress;
  state_ = state;
}

net::WizardContext LandedInstallationSteps::Context() {
  const install::InstallationChoices& choices = install::TheInstallationChoices();
  net::WizardContext context;
  context.db = &db::WizardDatabase();
  context.connection.host = install::Settings().dataServerHost;
  // The fields of the connection page count only while its proxy box is ticked.
  if (choices.cbProxy) {
    context.connection.proxyHost = choices.edtProxy;
    context.connection.proxyPort = net::PortFromText(choices.edtPort);
  }
  context.connection.useProxy = choices.cbProxy;
  context.progress = progress_;
  context.dataDir = DataDir();
  context.installDir = choices.katalogExe;
  context.repairMode = choices.repairMode;
  context.diagnosticMode = choices.diagnosticMode;
  return context;
}

void LandedInstallationSteps::Deinstall(bool full) { install::Deinstall(full); }

int LandedInstallationSteps::StanUslugi(const std::string& displayName) {
  return install::StanUslugi(displayName);
}

void LandedInstallationSteps::UruchomUsluge(const std::string& name) {
  install::UruchomUsluge(name);
}

std::string LandedInstallationSteps::ProgramFilesDir() { return install::KatalogProgramow(); }

std::string LandedInstallationSteps::DataDir() {
  const std::string& set = install::TheInstallLocations().katalogDanych;
  if (!set.empty()) return set;
  return install::GetAllUserPath() + "\\Kestrova\\";
}

bool LandedInstallationSteps::UtworzKatalogi() {
  // InstallStepError (no vendor directory) reaches the driver, which stops.
  install::UtworzKatalogi();
  return true;
}

bool LandedInstallationSteps::UsunStarePliki() { return install::UsunStarePliki(); }
void LandedInstallationSteps::ZapiszPortfele() { install::ZapiszPortfele(); }
void LandedInstallationSteps::ZapiszPlikiZasobow() { install::ZapiszPlikiZasobow(); }
void LandedInstallationSteps::TworzWpisy() { install::TworzWpisy(); }
void LandedInstallationSteps::RejestrujRozszerzenie() { install::RejestrujRozszerzenie(); }

void LandedInstallationSteps::PrzygotujBaze() { db::PrzygotujBaze(); }

void LandedInstallationSteps::PobierzListePlikow() { net::PobierzListePlikow(Context()); }

void LandedInstallationSteps::SprawdzPliki(bool fetchNow, std::vector<std::string>& components) {
  net::SprawdzPliki(Context(), fetchNow, components);
}

bool LandedInstallationSteps::PobierzLstInw(std::optional<net::OfferedGroups>& offered) {
  return net::PobierzLstInw(Context(), &offered);
}

void LandedInstallationSteps::StartDownload(const net::GroupChoices& choices,
                                            const std::function<void()>& onEnd) {
  const bool fullInstall = state_ ? state_->FullInstall : true;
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
  if (downloadStarted_ && progress_) {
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
  if (db::WizardDatabase().Connected())
    missing.programFiles = net::ProgramFilesNotInPlace(Context());
  return missing;
}

void LandedInstallationSteps::CopyLinkedDates() {
  // After a start without a worker the end of the download has already
  // closed the connection; there is nothing left to complete then.
  if (!db::WizardDatabase().Connected()) return;
  net::CopyLinkedDates(db::WizardDatabase());
}

void LandedInstallationSteps::StartUpdaterService() {
  install::EndOfDownloadSteps([] { db::WizardDatabase().Close(); });
}

void LandedInstallationSteps::FinishEarlierSetAside() { db::FinishEarlierSetAsides(DataDir()); }

void LandedInstallationSteps::SetAsideEarlierVersion() {
  install::SetAsideEarlierVersion(DataDir());
}

void LandedInstallationSteps::PutBackMissingProgramFiles() { install::PutBackProgramFiles(); }

void LandedInstallationSteps::PutBackMissingGroups() {
  db::PutBackMissingGroups(DataDir(), &db::WizardDatabase());
}

install::RestoredParts LandedInstallationSteps::RestoredEarlierParts() {
  return install::TheRestoredParts();
}

}  // namespace kestrova::app
