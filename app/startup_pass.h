// The run modes chosen by the first command-line argument and the start-up
// pass that the wizard runs while it is created: uninstall, service
// registration, repair, and the refusal to install over a newer version.
#pragma once

#include <string>
#include <vector>

#include "app/installation_steps.h"
#include "app/run_state.h"
#include "install/installation_settings.h"
#include "logs/install_log.h"

namespace kestrova::app {

enum class RunMode { Wizard, Uninstall, Service, Repair };

/// The mode the first argument asks for, compared exactly (case-sensitive);
/// no argument or any other one is the interactive wizard.
RunMode RunModeFor(const std::vector<std::string>& arguments);

/// The installed version: the product value "Wersja" as a decimal number;
/// missing, empty or not a number counts as 0.
int InstalledVersion(logs::InstallLog* log);

/// What the pass leaves for the window to do.
struct StartupOutcome {
  /// The program ends as soon as its message loop starts.
  bool quitRequested = false;
  /// Repair mode: install at once as "instaluj >>>" would, then hide.
  bool startInstallation = false;
  /// Repair mode: no taskbar entry and no window shown.
  bool hideTaskbar = false;
};

/// The start-up pass over ARGUMENTS (without the program name). Sets STATE
/// to the initial values first, asks and uninstalls, starts or registers the
/// updater service, or enters repair mode; then refuses an installed
/// version above SetupVersion with the older-version box (naming the
/// distributor's site of SETTINGS). Boxes go through the platform's user
/// interaction.
StartupOutcome RunStartupPass(const std::vector<std::string>& arguments, RunState& state,
                              InstallationSteps& steps,
                              const install::InstallationSettings& settings, logs::InstallLog* log);

/// The text of the older-version box for the distributor's site SITE.
std::string OlderVersionMessage(const std::string& site);

}  // namespace kestrova::app
