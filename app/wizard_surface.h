// The toolkit's side of the setup wizard: what WizardFlow asks of a window
// that draws the wizard's control table (app/wizard_model.h). A view (Qt on
// Linux, the Win32 controls on Windows) implements it with its own controls,
// dialogs and timers; what a press does, what the pages are and what the
// installation driver is told live in the flow and the model, never here.
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "net/group_choices.h"

namespace kestrova::net {
class DownloadProgress;
}

namespace kestrova::app {

class WizardSurface {
 public:
  virtual ~WizardSurface() = default;

  // Drawing.
  /// Brings the controls to the model's state: what changed since the last
  /// time (WizardModel::Changed), then the raises in their order; tells the
  /// model it was drawn.
  virtual void Render() = 0;
  /// Paints CONTROL now, or the whole window when CONTROL is empty, while
  /// the main thread stays busy; nothing while it is not shown.
  virtual void RepaintNow(const std::string& control) = 0;
  /// Lets the window messages that wait run (paints, input), then returns.
  virtual void LetMessagesRun() = 0;

  // Dialogs.
  /// The agreement dialog "Umowa Licencyjna.", modally: true when the user
  /// accepted the agreement.
  virtual bool ShowAgreement() = 0;
  /// The update notice "Aktualizacja", modally.
  virtual void ShowUpdateNotice() = 0;
  /// The folder picker, opened at INITIAL (a Windows path, possibly not an
  /// existing folder): the picked folder as a Windows path, nullopt when
  /// cancelled.
  virtual std::optional<std::string> PickFolder(const std::string& initial) = 0;
  /// The save dialog of "Zapisz log", opened in FOLDER (a Windows path) with
  /// FILE_NAME proposed and FILTER ("Plit tekstowy (*.log)"): the host path
  /// of the file to write, nullopt when cancelled.
  virtual std::optional<std::string> PickLogFile(const std::string& folder,
                                                 const std::string& fileName,
                                                 const std::string& filter) = 0;
  /// The machine's drives ("C:\", ...), the ones the folder picker shows:
  /// an installation directory typed on another is refused.
  virtual std::vector<std::string> MachineDrives() const = 0;

  // Timers, focus and the window.
  /// Starts or stops the timer NAME of the timer table (WizardTimers());
  /// when it fires the view calls WizardFlow::TimerFired(NAME).
  virtual void StartTimer(const std::string& name) = 0;
  virtual void StopTimer(const std::string& name) = 0;
  /// Gives CONTROL the focus; BY_KEYBOARD as Tab gives it (an edit box
  /// then selects its text).
  virtual void Focus(const std::string& control, bool byKeyboard) = 0;
  /// Hides the window, which stays (repair mode's THide).
  virtual void HideWindow() = 0;
  /// Closes the window for good; the program then ends.
  virtual void CloseWindow() = 0;

  // The group list ListaInwestycji.
  /// The rows become OFFERED, each unticked (icon 0): the group's name kept,
  /// its G3 shown.
  virtual void OfferGroups(const net::OfferedGroups& offered) = 0;
  /// Every row ticked (icon 1), or unticked (icon 0).
  virtual void TickAllGroups() = 0;
  virtual void UntickAllGroups() = 0;
  /// The focused row changes between ticked and unticked.
  virtual void ToggleCurrentGroup() = 0;
  /// The keyboard starts on the first row when no row is the focused one.
  virtual void FocusFirstGroupRow() = 0;
  /// Every row with its tick, in the list's order.
  virtual net::GroupChoices ChosenGroups() const = 0;

  // The download.
  /// The download list Pobieram (its rows drawn, TimerPobierz started and
  /// stopped by it) and the bar Progress (its maximum and position). The
  /// progress label and the showing of label and bar are the model's:
  /// WizardFlow::Progress() takes them and hands the rest on to this one.
  virtual net::DownloadProgress& Downloads() = 0;
  /// One tick of TimerPobierz: the busy row's next icon.
  virtual void AnimateDownloads() = 0;
};

}  // namespace kestrova::app
