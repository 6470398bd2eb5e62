// What the setup wizard does, with no window toolkit: the pages' model, the
// run's flags and the installation driver, the handler of every press, the
// timers' handlers, the keyboard's decisions, the close request, the
// start-up hand-over and the saved log. It is the installation driver's
// view; a WizardSurface (the Qt window on Linux, the Win32 one on Windows)
// draws the model and gives the dialogs, timers and lists. The handlers
// carry the names of the controls they serve.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/installation_driver.h"
#include "app/installation_steps.h"
#include "app/installation_view.h"
#include "app/run_context.h"
#include "app/run_state.h"
#include "app/startup_pass.h"
#include "app/wizard_model.h"
#include "app/wizard_surface.h"
#include "net/download_progress.h"

namespace kestrova::app {

/// The installation directory for a folder P picked in the folder picker:
/// P + "Kestrova\" when P ends with "\", otherwise P + "\Kestrova\".
std::string InstallDirForPickedFolder(const std::string& picked);

/// The file the saved install log gets: each line in CP1250, ended by CR LF.
std::string SavedLogText(const std::vector<std::string>& lines);

/// What the progress label says when ROW of LIST becomes the busy one:
/// its caption and its place among the rows ("Akcje (2 z 6)").
std::string BusyRowLabel(const net::DownloadList& list, int row);

/// The name the save dialog of "Zapisz log" proposes, and its filter.
inline constexpr const char* kLogFileName = "Kestrova_instalator.log";
inline constexpr const char* kLogFileFilter = "Plit tekstowy (*.log)";

class WizardFlow : public InstallationView {
 public:
  /// STEPS run the installation of RUN; SURFACE draws it. Nothing is asked
  /// of SURFACE before FormCreate or the first press.
  WizardFlow(InstallationSteps& steps, RunContext& run, WizardSurface& surface);
  ~WizardFlow() override;
  WizardFlow(const WizardFlow&) = delete;
  WizardFlow& operator=(const WizardFlow&) = delete;

  /// The start-up pass over the command-line ARGUMENTS; repair mode starts
  /// the installation from here and hides the window (THide).
  StartupOutcome FormCreate(const std::vector<std::string>& arguments);

  WizardModel& Model() { return model_; }
  const WizardModel& Model() const { return model_; }
  RunState& State() { return state_; }
  const RunState& State() const { return state_; }
  const InstallationDriver& Driver() const { return driver_; }
  /// The failure marking is shown (stopped installation or no group list).
  bool FailureMarked() const { return model_.FailureMarked(); }

  /// Runs what the press ACTION does (a click, Enter, a menu entry).
  void Press(WizardAction action);

  // The presses, named after the controls they serve.
  void InstallButonClick();
  void ExitButtonClick();
  void Dalej1Click();
  void Dalej2Click();
  void Dalej3Click();
  void Dalej4Click();
  void wstecz1Click();
  void wstecz2Click();
  void Label1Click();
  void lblRunClick();
  void Image3Click();
  void cbProxyClick();
  void ListaInwestycjiClick();
  void ListaInwestycjiColumnClick();
  void Zaznaczwszystko1Click();
  void Odznaczwszystko1Click();
  void Button1Click();  // "Pokaz log"
  void Button3Click();  // "Zapisz log"
  void KoniecPobierania();
  void MarkFailure();

  // The timers' handlers; TimerFired runs the one of the timer NAME.
  void TimerFired(const std::string& name);
  void prgTimer();
  void TimerPobierzTimer();
  void tmrdelayTimer();
  void THideTimer();

  // The keyboard and the mouse beyond the presses.
  /// Enter on the focused control FOCUSED: the focus moves on or the button
  /// is pressed. True when the key was taken (it goes no further).
  bool EnterOn(const std::string& focused);
  /// The control Tab (FORWARD) or Shift+Tab gives the focus to from
  /// FOCUSED; empty when no control takes it.
  std::string TabFrom(const std::string& focused, bool forward) const;
  /// Ctrl+Alt+T: the diagnostic mode ("Pokaz log" shown).
  void DiagnosticKey();
  /// A click on the label NAME (the label of a tick box toggles the box).
  void LabelClicked(const std::string& name);
  /// The log view's text as the user edited it: the install log's lines.
  void LogViewEdited(const std::string& text);

  /// The window's close asked for (Alt+F4): what the page's "zamknij"
  /// does, to be pressed once the close request is over; None while the
  /// installation or the download runs (the window stays).
  WizardAction CloseRequest() const { return model_.CloseAction(); }

  /// Writes the install log to HOST_PATH (SavedLogText), replacing the file
  /// whole; false when it could not be written.
  bool SaveLog(const std::string& hostPath);

  // The view of the installation driver.
  install::InstallationChoices Choices() const override;
  bool Advanced() const override;
  net::DownloadProgress& Progress() override;
  void OfferGroups(const net::OfferedGroups& offered) override;
  void TickAllGroups() override;
  net::GroupChoices ChosenGroups() const override;
  void InstallationBegins() override;
  void ServiceWaitBegins() override;
  void ServiceWaitTick() override;
  void ServiceWaitEnds() override;
  void ProgramsNotEnded(const std::string& message) override;
  void FilesBegin() override;
  void InstallationStopped(const std::string& reason) override;
  void GroupListFailed() override;
  void ShowGroupChoice() override;
  void InstallationEnds() override;
  void DownloadBegins() override;
  void DownloadEnded() override;
  void ShowFinish(const MissingParts& missing) override;

 private:
  /// The download's progress as the wizard shows it: the label and its
  /// showing go to the model, the rows and the bar to the surface's list;
  /// the bar's range and position are kept to step it.
  class DownloadView : public net::DownloadProgress {
   public:
    explicit DownloadView(WizardFlow& flow) : flow_(flow) {}
    void AddRow(const std::string& caption, const std::string& status) override;
    bool AnimateRow(const std::string& caption) override;
    void SetRowStatus(const std::string& caption, const std::string& status) override;
    void StartDownloadTimer() override;
    void FinishRow(const std::string& caption, bool ok) override;
    void RepaintRows() override;
    void ShowProgress(bool visible) override;
    void SetProgressLabel(const std::string& text) override;
    void SetProgressMax(int32_t maximum) override;
    void SetProgressPosition(int32_t position) override;

    /// Repair mode: the label and the bar stay hidden.
    bool silent = false;
    int32_t maximum = 100;
    int32_t position = 0;

   private:
    WizardFlow& flow_;
  };

  void Render() { surface_.Render(); }
  void CloseWizard() { surface_.CloseWindow(); }
  /// The caption the group list shows for the group NAME (its G3).
  std::string GroupCaption(const std::string& name) const;

  InstallationSteps& steps_;
  RunContext& run_;
  WizardSurface& surface_;
  RunState& state_;
  WizardModel model_;
  DownloadView downloads_{*this};
  net::OfferedGroups offered_;
  InstallationDriver driver_;
};

}  // namespace kestrova::app
