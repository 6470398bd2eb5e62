// The installation driver: what "dalej >>>" on the connection page starts,
// the start of the download, its end and the finish. The steps are a table
// (name, the step, what its failure does), run in order; the driver reports
// to a view (the wizard's pages, or nothing in an unattended run) and never
// touches a window itself, so every mode runs the same steps.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/installation_steps.h"
#include "app/installation_view.h"
#include "app/run_context.h"
#include "app/run_state.h"

namespace kestrova::app {

/// The delay of the finish page after the end of the download.
inline constexpr int kFinishDelayMs = 20000;
/// kFinishDelayMs, or KESTROVA_TEST_FINISH_DELAY_MS when a test of the whole
/// program sets it.
int FinishDelayMs();

/// What one step of the table did. A raised error counts as a failure whose
/// line is the error's text.
struct StepResult {
  bool done = true;
  /// The words of the failure: written to install.log, and for kEndPress
  /// also shown to the person. None when the routine that failed wrote its
  /// own lines.
  std::optional<std::string> failure;

  static StepResult Done() { return {}; }
  static StepResult Failed(std::optional<std::string> failure = std::nullopt) {
    return {false, std::move(failure)};
  }
};

/// What a step's failure does.
enum class OnFailure {
  /// The step has no failure: it runs outside the failure handling.
  kCannotFail,
  /// A program could not be ended: the press ends with the platform's
  /// message, shown and written to install.log, and "dalej >>>" can be
  /// pressed again.
  kEndPress,
  /// Laying out the files failed: the installation stops.
  kStopInstallation,
  /// Preparing the data failed: the rest of the table is passed over and
  /// the installation's end runs as after success.
  kToTheEnd,
  /// No group list arrived: the person is told, the rest of the table runs
  /// and the run ends as kNoGroupList.
  kGoOnWithoutGroupList,
};

struct DriverStep {
  const char* name;
  std::function<StepResult()> run;
  OnFailure onFailure;
};

/// How an installation run ended, in the order of precedence of the exit
/// codes of an unattended run.
enum class RunResult {
  kInstalled = 0,
  kStopped = 1,
  kNoGroupList = 2,
  kIncomplete = 3,
};

class InstallationDriver {
 public:
  /// RUN gives the settings and the run flags and keeps the install log the
  /// driver saves.
  InstallationDriver(InstallationSteps& steps, InstallationView& view, RunContext& run);

  /// The steps of one installation in their order, without running them.
  /// They work with the choices the press took (TakeChoices).
  std::vector<DriverStep> Plan();

  /// Takes the pages' choices, then runs the plan ("dalej >>>" on the
  /// connection page); without the advanced pages the download starts at
  /// its end.
  void Install();
  /// The download start ("dalej >>>" on the data page).
  void StartDownload();
  /// The end of the download: the updater service, then the finish delay.
  void DownloadEnded();
  /// The finish page: starts the data updater, tells the shell, names what
  /// did not arrive in the install log.
  void Finish();
  /// "zamknij" on the finish page: saves the install log, starts the
  /// program when RUN_PROGRAM and the installation completed, opens the
  /// thank-you page.
  void Close(bool runProgram);

  bool Stopped() const { return stopped_; }
  bool GroupListFailed() const { return groupListFailed_; }
  bool DownloadOver() const { return downloadOver_; }
  const MissingParts& Missing() const { return missing_; }
  RunResult Result() const;

 private:
  StepResult EndServiceProcess();
  StepResult CloseUpdaterWindows();
  StepResult WaitForService();
  StepResult EndPrograms();
  StepResult RemoveEarlierVersion();
  StepResult StoreConnection();
  StepResult FetchGroupList();
  StepResult PlaceGroupChoice();
  /// The choices the installation runs with, as the pages hold them now.
  void TakeChoices();
  /// Runs STEP; a raised error becomes its failure.
  static StepResult Run(const DriverStep& step);
  /// What the failure of STEP does; false when the table goes on.
  bool EndsTheTable(const DriverStep& step, const StepResult& result);
  void EndOfInstallation();

  InstallationSteps& steps_;
  InstallationView& view_;
  RunContext& run_;
  RunState& state_;
  install::InstallationChoices choices_;
  std::vector<std::string> components_;
  bool stopped_ = false;
  bool groupListFailed_ = false;
  bool downloadOver_ = false;
  MissingParts missing_;
};

/// The line of the finish page and the install log that names what did not
/// arrive; empty when everything did.
std::string MissingPartsText(const MissingParts& missing);

}  // namespace kestrova::app
