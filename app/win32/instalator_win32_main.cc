// Instalator.exe: the setup program of Kestrova PRO on Windows. The first
// argument chooses the run mode: "UNINSTALL", "SERVICE", "/Repair" or, with
// no argument, the wizard in its Win32 window. The wizard ends with 0; the
// other modes with the codes of RunWithoutWizard (repair: 1 stopped, 2 no
// group list, 3 some groups or program files did not arrive).
//
// The modes other than the wizard show the system's message boxes and, at
// the end of a repair, the update notice; KESTROVA_ASSUME answers for the
// person and then nothing is shown.
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/landed_steps.h"
#include "app/run_context.h"
#include "app/setup_lock.h"
#include "app/unattended_run.h"
#include "app/win32/agreement_dialog_win32.h"
#include "app/win32/update_notice_win32.h"
#include "app/win32/win32_main_thread.h"
#include "app/win32/win32_wizard.h"
#include "platform/facilities.h"
#include "platform/machine.h"
#include "platform/program_arguments.h"
#include "platform/user_interaction.h"

namespace app = kestrova::app;
namespace pf = kestrova::platform;

namespace {

int RunWizard(const std::vector<std::string>& arguments, app::RunContext& run) {
  app::win32::Win32MainThread mainThread;
  app::LandedInstallationSteps steps(mainThread, run);
  app::win32::Win32Wizard wizard(steps, run);
  if (!wizard.Create()) {
    std::fprintf(stderr, "Instalator: the wizard's window cannot be made (no display)\n");
    return 1;
  }
  app::win32::WizardWindow& window = wizard.Window();
  // The downloader's steps come to the window's thread by a posted message.
  mainThread.Attach(window.Handle());
  window.onRunSteps = [&mainThread] { mainThread.RunWaiting(); };
  window.onDestroyed = [] { ::PostQuitMessage(0); };
  // The wizard's requests keep its window painted.
  run.eventPump = [&wizard] { wizard.LetMessagesRun(); };
  // The dialogs come after the wizard, whose creation runs the start-up pass.
  app::win32::TForm2 agreement(run.install.state);
  app::win32::TfrmUpdate notice;
  wizard.SetDialogs(&agreement, &notice);

  const app::StartupOutcome outcome = wizard.Flow().FormCreate(arguments);
  if (outcome.quitRequested) return 0;
  wizard.Show();
  const int code = app::win32::RunMessageLoop(window);
  run.eventPump = nullptr;
  // What the downloader handed over last runs before the program ends.
  mainThread.RunWaiting();
  return code;
}

}  // namespace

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
  // Held until the program ends; the system lets go of it however it ends.
  const std::optional<pf::InstanceLock> setupLock = app::WaitForOtherSetups();
  if (!setupLock) {
    std::fprintf(stderr, "Instalator: %s\n", app::kAnotherSetupMessage);
    if (pf::AssumedAnswerFromEnvironment() < 0) {
      pf::Os().user->ShowMessage(pf::MessageKind::Error, "Instalator", app::kAnotherSetupMessage);
    }
    return 1;
  }
  app::RunContext run(kestrova::install::InstallationSettings::OfThisProgram());
  if (!app::RunsWithoutWizard(arguments)) return RunWizard(arguments, run);
  if (pf::AssumedAnswerFromEnvironment() >= 0) return app::RunWithoutWizard(arguments, run, {});
  app::win32::TfrmUpdate notice;
  return app::RunWithoutWizard(arguments, run, [&notice] { notice.ShowModal(nullptr); });
}
