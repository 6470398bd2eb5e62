// The wizard's flow: construction, the dispatch of presses and timers, the
// keyboard's decisions, the start-up hand-over and the diagnostic log
// ("Pokaz log", "Zapisz log").
#include "app/wizard_flow.h"

#include <string_view>
#include <system_error>
#include <utility>

#include "platform/file_system.h"
#include "platform/replace_file.h"
#include "platform/text_encoding.h"

namespace kestrova::app {

// "C:\" gives "C:\Kestrova\" and "D:\Apps" gives "D:\Apps\Kestrova\". The empty test must come
// first, as back() on an empty string is undefined.
std::string InstallDirForPickedFolder(const std::string& picked) {
  if (!picked.empty() && picked.back() == '\\') return picked + "Kestrova\\";
  return picked + "\\Kestrova\\";
}

// The last line gets its CR LF too: "a" and "b" give "a\r\nb\r\n". No lines give an empty file.
std::string SavedLogText(const std::vector<std::string>& lines) {
  std::string content;
  for (const std::string& line : lines) {
    content += platform::Utf8ToCp1250(line);
    content += "\r\n";
  }
  return content;
}

// ROW counts from 0 and the label from 1, so row 0 of six reads "(1 z 6)". ROW must be a valid
// index, as it is not checked here.
std::string BusyRowLabel(const net::DownloadList& list, int row) {
  return list.rows[row].caption + " (" + std::to_string(row + 1) + " z " +
         std::to_string(list.rows.size()) + ")";
}

// STEPS, RUN and SURFACE are kept by reference and must outlive the flow. The state is the run's
// own, not a copy, so flags set here are seen by whoever holds RUN. The driver gets this object as
// its view while it is still being built; driver_ is declared last, so the model and the download
// view already exist by then.
WizardFlow::WizardFlow(InstallationSteps& steps, RunContext& run, WizardSurface& surface)
    : steps_(steps),
      run_(run),
      surface_(surface),
      state_(run.install.state),
      driver_(steps, *this, run) {}

WizardFlow::~WizardFlow() = default;

StartupOutcome WizardFlow::FormCreate(const std::vector<std::string>& arguments) {
  StartupOutcome outcome =
      RunStartupPass(arguments, state_, steps_, run_.install.settings, &run_.log);
  // Read after the start-up pass, which is handed the state, and set before the installation
  // starts, so that in repair mode the label and the bar are hidden from the beginning.
  downloads_.silent = state_.RepairMode;
  if (outcome.startInstallation) {
    InstallButonClick();
    surface_.StartTimer("THide");
  }
  return outcome;
}

// An action missing from the table, such as None, does nothing and gives no error, so a new
// WizardAction needs a row here. Each action stands once, so one press runs at most one handler.
void WizardFlow::Press(WizardAction action) {
  using A = WizardAction;
  // The handler of each press, named after the control it serves.
  static const std::pair<A, void (WizardFlow::*)()> kHandlers[] = {
      {A::Install, &WizardFlow::InstallButonClick},
      {A::Exit, &WizardFlow::ExitButtonClick},
      {A::Next1, &WizardFlow::Dalej1Click},
      {A::Next2, &WizardFlow::Dalej2Click},
      {A::Next3, &WizardFlow::Dalej3Click},
      {A::Close, &WizardFlow::Dalej4Click},
      {A::Back1, &WizardFlow::wstecz1Click},
      {A::Back2, &WizardFlow::wstecz2Click},
      {A::PickFolder, &WizardFlow::Image3Click},
      {A::ProxyBox, &WizardFlow::cbProxyClick},
      {A::ShowLog, &WizardFlow::Button1Click},
      {A::SaveLog, &WizardFlow::Button3Click},
      {A::ToggleAdvanced, &WizardFlow::Label1Click},
      {A::ToggleRun, &WizardFlow::lblRunClick},
      {A::ToggleGroup, &WizardFlow::ListaInwestycjiClick},
      {A::TickAllGroups, &WizardFlow::Zaznaczwszystko1Click},
      {A::UntickAllGroups, &WizardFlow::Odznaczwszystko1Click},
  };
  for (const auto& [press, handler] : kHandlers) {
    if (press == action) (this->*handler)();
  }
}

// Names are compared by their text and must be spelled as in WizardTimers.
void WizardFlow::TimerFired(const std::string& name) {
  static const std::pair<std::string_view, void (WizardFlow::*)()> kTimerHandlers[] = {
      {"prg", &WizardFlow::prgTimer},
      {"TimerPobierz", &WizardFlow::TimerPobierzTimer},
      {"tmrdelay", &WizardFlow::tmrdelayTimer},
      {"THide", &WizardFlow::THideTimer},
  };
  for (const auto& [timer, handler] : kTimerHandlers) {
    if (timer == name) (this->*handler)();
  }
}

// Steps from the position last set: from 40 it goes to 45. The repaint is asked for at once, by
// the control's name.
void WizardFlow::prgTimer() {
  downloads_.SetProgressPosition(downloads_.position + 5);
  surface_.RepaintNow("Progress");
}

void WizardFlow::TimerPobierzTimer() { surface_.AnimateDownloads(); }

void WizardFlow::tmrdelayTimer() { driver_.Finish(); }

// Stopping the timer first makes it fire once only; otherwise it would hide the window again at
// every tick.
void WizardFlow::THideTimer() {
  surface_.StopTimer("THide");
  surface_.HideWindow();
}

// Tries the outcomes in a fixed order: move to the next control, go to a named control, press.
// False lets the key travel on.
bool WizardFlow::EnterOn(const std::string& focused) {
  const EnterOutcome enter = model_.Enter(focused);
  if (enter.focusNext) {
    const std::string next = model_.NextFocus(focused, true);
    if (!next.empty()) surface_.Focus(next, true);
    // The key counts as taken even when there was no next control to go to.
    return true;
  }
  if (!enter.focus.empty()) {
    surface_.Focus(enter.focus, true);
    return true;
  }
  // Enter on a focused button presses it.
  if (enter.taken) {
    Press(enter.press);
    return true;
  }
  return false;
}

// Only answers; moving the focus is left to the caller.
std::string WizardFlow::TabFrom(const std::string& focused, bool forward) const {
  return model_.NextFocus(focused, forward);
}

// Only ever turns the mode on; pressing the keys again leaves it on.
void WizardFlow::DiagnosticKey() {
  state_.DiagnosticMode = true;
  model_.ShowDiagnostics();
  Render();
}

void WizardFlow::LabelClicked(const std::string& name) { Press(model_.ActionOf(name)); }

void WizardFlow::Button1Click() {
  surface_.ShowUpdateNotice();
  // The text is refreshed only when the view opens, so lines logged while it is open appear at the
  // next opening.
  if (model_.ToggleLogView()) {
    // The log's lines, one under the other.
    const std::vector<std::string> lines = run_.log.Lines();
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Newlines go between the lines, with none at the end, so LogViewEdited splits the text back
      // into the same lines.
      if (i > 0) text += '\n';
      text += lines[i];
    }
    model_.SetText("Memo4", text);
  }
  Render();
}

void WizardFlow::LogViewEdited(const std::string& text) {
  model_.TypedByUser("Memo4", text);
  // What is typed there becomes part of the log, line by line.
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Splits at each newline and keeps empty pieces: "a\n\nb" gives "a", "" and "b", and a closing
  // newline adds an empty last line. Empty text still gives one empty line.
  for (;;) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  run_.log.SetLines(std::move(lines));
}

void WizardFlow::Button3Click() {
  // Saved within the machine, as the folder picker shows it.
  const std::optional<std::string> target =
      surface_.PickLogFile(steps_.DataDir(), kLogFileName, kLogFileFilter);
  // A cancelled dialog gives no path, and nothing is written.
  if (target) SaveLog(*target);
}

// The log is read at the moment of saving, so lines typed into the view are included. The caller
// learns only whether it worked; the error code stays here.
bool WizardFlow::SaveLog(const std::string& hostPath) {
  std::error_code error;
  return platform::ReplaceFileWith(platform::PathFromText(hostPath), SavedLogText(run_.log.Lines()),
                                   error);
}

}  // namespace kestrova::app
