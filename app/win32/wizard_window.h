// The setup wizard TForm1 on Windows (caption "Setup"): a tool window that
// draws the wizard's control table (app/wizard_model.h) with the Win32
// controls themselves, each made with CreateWindowExW at its place, and
// keeps them as the model says after every change (Render). The blue
// gradient, the labels over it, the two main buttons and the folder icon
// are drawn by the window as the Qt view draws them; the keyboard follows
// the model's focus order. What a press does is not decided here: it goes
// to onPress.
#pragma once

// <windows.h> before the headers that need it.
#include "platform/win32/windows_api.h"
// clang-format off
#include <commctrl.h>
// clang-format on

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/win32/win32_pictures.h"
#include "app/wizard_model.h"

namespace kestrova::app::win32 {

class WizardWindow {
 public:
  /// Draws MODEL, which outlives the window.
  explicit WizardWindow(WizardModel& model);
  ~WizardWindow();
  WizardWindow(const WizardWindow&) = delete;
  WizardWindow& operator=(const WizardWindow&) = delete;

  /// Makes the window and every control, hidden; false when the window
  /// system refuses (no display).
  bool Create();
  void Show();
  HWND Handle() const { return window_; }
  /// The control of model control NAME; null when there is none.
  HWND Control(const std::string& name) const;
  /// The model control whose window is CONTROL; empty when none is.
  std::string NameOf(HWND control) const;
  /// The image list of the list views.
  HIMAGELIST Images() const { return images_; }

  /// Brings the controls to the model's state: what changed since the last
  /// time, then the raises in their order.
  void Render();
  /// Paints the window and its controls now (the main thread is busy).
  void Repaint();

  /// The keyboard as the wizard has it (Tab, Shift+Tab, Enter, Space on
  /// the group list, Ctrl+Alt+T); true when MESSAGE was taken. The message
  /// loop asks before it dispatches.
  bool TakeKey(const MSG& message);
  /// Moves the focus to the first control of the focus order when it has
  /// left the controls in view.
  void KeepFocusInView();
  void Focus(const std::string& name);
  /// The model control with the focus; empty when none has it.
  std::string Focused() const;

  /// The timers of WizardTimers(), by name.
  void StartTimer(const std::string& name);
  void StopTimer(const std::string& name);
  bool TimerRunning(const std::string& name) const;

  /// The progress bar's range and position (kept within the range).
  void SetProgressMax(int maximum);
  void SetProgressPosition(int position);
  int ProgressPosition() const { return progressPosition_; }
  int ProgressMax() const { return progressMax_; }

  /// The install log's text in the log view, and back.
  void SetLogText(const std::string& text);
  std::string LogText() const;

  /// Ends the window (the message loop then ends).
  void Destroy();
  /// Presses ACTION once the message that runs now is over.
  void PressLater(WizardAction action);

  /// A press of a control (a click, Space or Enter on it, a menu entry).
  std::function<void(WizardAction)> onPress;
  /// A timer of WizardTimers() went off.
  std::function<void(const std::string& timer)> onTimer;
  /// Enter on the focused control NAME: true when the key was taken. Without
  /// it the model's Enter decides.
  std::function<bool(const std::string& name)> onEnter;
  /// The control Tab (FORWARD) or Shift+Tab goes to from NAME. Without it
  /// the model's focus order decides.
  std::function<std::string(const std::string& name, bool forward)> onTab;
  /// Ctrl+Alt+T.
  std::function<void()> onDiagnosticSwitch;
  /// The window manager's close (Alt+F4, the frame's close).
  std::function<void()> onCloseAsked;
  /// The user typed in the log view.
  std::function<void()> onLogEdited;
  /// The posted hand-over of the downloader's steps arrived.
  std::function<void()> onRunSteps;
  /// The window is gone.
  std::function<void()> onDestroyed;

 private:
  class Measure;

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp);
  LRESULT Handle(UINT message, WPARAM wp, LPARAM lp);
  HWND MakeControl(std::size_t index);
  HFONT FontOf(const FontStyle& style);
  void PaintBackground(HDC dc, const RECT& area, int originY);
  void PaintFocusFrame(HDC dc);
  void DrawItem(const DRAWITEMSTRUCT& item);
  void DrawLabel(const DRAWITEMSTRUCT& item, std::size_t index);
  void DrawGlowButton(const DRAWITEMSTRUCT& item, std::size_t index);
  void DrawPictureButton(const DRAWITEMSTRUCT& item, std::size_t index);
  HBRUSH BackgroundBrush(HWND control, HDC dc);
  void Command(HWND control, int code);
  LRESULT Notify(const NMHDR& header);
  void ShowMenu(HWND list, POINT at);
  void FocusChanged();
  void InvalidateFrame(HWND control);
  /// The blue of client row Y, as the gradient paints it.
  int BlueAt(int y) const;

  WizardModel& model_;
  HWND window_ = nullptr;
  std::vector<HWND> controls_;
  std::map<HWND, std::size_t> indexOf_;
  std::map<std::string, HFONT> fonts_;
  std::map<int, HBRUSH> brushes_;
  std::map<PictureId, Picture> pictures_;
  HIMAGELIST images_ = nullptr;
  HWND toolTips_ = nullptr;
  HMENU menu_ = nullptr;
  std::unique_ptr<Measure> measure_;
  std::vector<TimerRow> timers_;
  std::vector<bool> timerRunning_;
  HWND framed_ = nullptr;
  int progressMax_ = 100;
  int progressPosition_ = 0;
  bool rendering_ = false;
  bool drawn_ = false;
};

/// The window's message loop until WM_QUIT: each key is offered to
/// WINDOW's keyboard before it is dispatched. Gives WM_QUIT's code.
int RunMessageLoop(WizardWindow& window);

}  // namespace kestrova::app::win32
