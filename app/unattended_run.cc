#include "app/unattended_run.h"

#include "app/installation_driver.h"
#include "app/landed_steps.h"
#include "app/run_state.h"
#include "app/startup_pass.h"
#include "app/unattended_view.h"
#include "platform/facilities.h"
#include "platform/main_thread.h"
#include "platform/system_clock.h"

namespace kestrova::app {

bool RunsWithoutWizard(const std::vector<std::string>& arguments) {
  return RunModeFor(arguments) != RunMode::Wizard;
}

int RunWithoutWizard(const std::vector<std::string>& arguments, RunContext& run,
                     const std::function<void()>& showNotice) {
  // The downloader hands its log lines over to this thread, which serves
  // them while it waits for the end of the download.
  platform::QueuedMainThread mainThread;
  LandedInstallationSteps steps(mainThread, run);
  StartupOutcome outcome =
      RunStartupPass(arguments, run.install.state, steps, run.install.settings, &run.log);
  if (outcome.quitRequested || !outcome.startInstallation) return 0;

  UnattendedView view(steps, showNotice, &run.log);
  InstallationDriver driver(steps, view, run);
  driver.Install();
  if (view.ProgramsStillRunning() || driver.Stopped()) return 1;
  mainThread.RunUntil([&] { return driver.DownloadOver(); });
  // The finish follows the end of the download after the wizard's delay.
  platform::Os().clock->Sleep(static_cast<uint32_t>(FinishDelayMs()));
  driver.Finish();
  return static_cast<int>(driver.Result());
}

}  // namespace kestrova::app
