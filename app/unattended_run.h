// The run modes that need no wizard: "UNINSTALL" (ask, then remove),
// "SERVICE" (start or register the updater service) and "/Repair" (install
// without any input). They run the same start-up pass and installation
// driver as the wizard, with nothing drawn; a box or the update notice
// appears only where somebody can answer it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/run_context.h"

namespace kestrova::app {

/// True when the first of ARGUMENTS chooses one of the modes above.
bool RunsWithoutWizard(const std::vector<std::string>& arguments);

/// Runs that mode over ARGUMENTS (without the program name) and gives the
/// exit code: 0 done; in repair mode 1 when the installation stopped before
/// its files were laid out, 2 when the group list could not be fetched, 3
/// when it was installed but some groups or program files did not arrive.
/// RUN is the run the steps work for. SHOW_NOTICE shows the update notice at
/// the finish (may be empty).
int RunWithoutWizard(const std::vector<std::string>& arguments, RunContext& run,
                     const std::function<void()>& showNotice);

}  // namespace kestrova::app
