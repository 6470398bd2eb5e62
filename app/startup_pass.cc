#include "app/startup_pass.h"

#include <charconv>

#include "base/messages.h"
#include "db/settings_location.h"
#include "install/installation_settings.h"
#include "install/registry_settings.h"
#include "install/service_control.h"
#include "platform/facilities.h"
#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/program_runner.h"
#include "platform/user_interaction.h"

namespace kestrova::app {

namespace pf = kestrova::platform;

namespace {

using install::kServiceDisplayName;
using install::kServiceName;
using install::kServiceRegistration;

void ServiceMode(InstallationSteps& steps, logs::InstallLog* log) {
  std::string directory = install::CzytajUstawienie(install::kProductKey, "Katalog", log);
  pf::ProgramRunner* programs = pf::Os().programs;
  // An empty Katalog leaves the current directory as it is.
  if (!directory.empty() && programs) programs->SetCurrentDirectory(directory);
  if (steps.StanUslugi(kServiceDisplayName) != 0) {
    steps.UruchomUsluge(kServiceName);
  } else if (programs) {
    // The service program registers itself from the current directory.
    programs->WinExec(kServiceRegistration, pf::ShowState::Hidden);
  }
}

/// Whether the installed product's settings database is still in its data
/// directory. The product key outlives a removal (its "Wersja" stays), so a
/// repair over a removed product finds the version but none of the data.
bool InstalledDataPresent() {
  const std::string path = db::InterfaceSettingsPath();
  return !path.empty() && pf::PathExists(pf::HostPath(path));
}

}  // namespace

RunMode RunModeFor(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return RunMode::Wizard;
  const std::string& first = arguments.front();
  if (first == "UNINSTALL") return RunMode::Uninstall;
  if (first == "SERVICE") return RunMode::Service;
  if (first == "/Repair") return RunMode::Repair;
  return RunMode::Wizard;
}

int InstalledVersion(logs::InstallLog* log) {
  std::string text = install::CzytajUstawienie(install::kProductKey, "Wersja", log);
  int value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return 0;
  return value;
}

std::string OlderVersionMessage(const std::string& site) {
  // BoxText turns the carriage return into a line feed when a Qt box shows this text.
  return "Próbujesz zainstalować starszą wersję programu.\rPobierz najnowszą wersję ze strony " +
         site;
}

StartupOutcome RunStartupPass(const std::vector<std::string>& arguments, RunState& state,
                              InstallationSteps& steps,
                              const install::InstallationSettings& settings,
                              logs::InstallLog* log) {
  state = RunState{};
  StartupOutcome outcome;
  switch (RunModeFor(arguments)) {
    case RunMode::Uninstall:
      if (base::AskYesNo(base::ExpandLineBreaks("Kestrova PRO"),
                         base::ExpandLineBreaks("Odinstalować program Kestrova PRO?"))) {
        steps.Deinstall(true);
      }
      outcome.quitRequested = true;
      break;
    case RunMode::Service:
      ServiceMode(steps, log);
      outcome.quitRequested = true;
      break;
    case RunMode::Repair:
      state.RepairMode = true;
      // A repair keeps the installed data and downloads none; over a
      // removed product there is nothing to keep, so it installs in full.
      if (InstalledVersion(log) > kRepairThreshold && InstalledDataPresent()) {
        state.FullInstall = false;
      }
      outcome.hideTaskbar = true;
      break;
    case RunMode::Wizard:
      break;
  }
  // The quit request lets the rest of the pass run: the refusal below is
  // also shown in the uninstall and service modes.
  int installed = InstalledVersion(log);
  if (installed > SetupVersion) {
    if (pf::Os().user) {
      pf::Os().user->ShowMessage(pf::MessageKind::Error, "Instalator",
                                 OlderVersionMessage(settings.distributorSite));
    }
    outcome.quitRequested = true;
  }
  if (state.RepairMode && installed <= SetupVersion) outcome.startInstallation = true;
  return outcome;
}

}  // namespace kestrova::app
