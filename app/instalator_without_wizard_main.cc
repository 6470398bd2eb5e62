// Instalator for a system where the wizard has no view yet (Windows): the
// modes that need no wizard ("UNINSTALL", "SERVICE", "/Repair") run as in
// the full program, their boxes shown by the system or answered by
// KESTROVA_ASSUME; any other start says that the wizard is not there and
// ends with 1.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/run_context.h"
#include "app/setup_lock.h"
#include "app/unattended_run.h"
#include "platform/machine.h"
#include "platform/program_arguments.h"

namespace app = kestrova::app;
namespace pf = kestrova::platform;

int main(int argc, char** argv) {
  // The log stamps take the user's formats from the platform's locale; the
  // C runtime's own locale stays "C", so that no library's character test
  // or case change reads a byte of the UTF-8 text in the ANSI code page.
  // The machine is fixed before anything changes the current folder.
  if (const std::string problem = pf::SettleMachineRoot(); !problem.empty()) {
    std::fprintf(stderr, "Instalator: %s\n", problem.c_str());
    return 1;
  }
  const std::vector<std::string> arguments = pf::ProgramArguments(argc, argv);
  if (!app::RunsWithoutWizard(arguments)) {
    std::fprintf(stderr,
                 "Instalator: the installation wizard is not built for Windows yet; this "
                 "program runs \"UNINSTALL\", \"SERVICE\" and \"/Repair\"\n");
    return 1;
  }
  // Held until the program ends; the system lets go of it however it ends.
  const std::optional<pf::InstanceLock> setupLock = app::WaitForOtherSetups();
  if (!setupLock) {
    std::fprintf(stderr, "Instalator: %s\n", app::kAnotherSetupMessage);
    return 1;
  }
  app::RunContext run(kestrova::install::InstallationSettings::OfThisProgram());
  return app::RunWithoutWizard(arguments, run, {});
}
