/*
 * Shows the wizard model as a Win32 window with one child control per model row, and turns user
 * input into callbacks. Create builds the window, pictures, controls and menu in that order. After
 * that, Render copies the model's changed parts to the controls, while window messages travel
 * through WindowProc and Handle to Command, Notify or a callback. Rows, controls_ and indexOf_
 * share one index, so a control is found by row and a row by control. The flag rendering_ marks
 * changes made by the program, which Command must not take for the user's. Destroying the window
 * empties this state, and the lookups then find nothing.
 */
#include "app/win32/wizard_window.h"

#include <objbase.h>

#include <algorithm>

#include "app/gradient.h"
#include "app/win32/win32_main_thread.h"
#include "platform/win32/wide_text.h"

namespace kestrova::app::win32 {

namespace {

using platform::win32::Narrow;
using platform::win32::Wide;

constexpr wchar_t kWindowClass[] = L"TForm1";
// Posted with 1 when a control gains or loses the focus and with 0 when the page or the activation
// may have changed; Handle tells the two apart by this value.
constexpr UINT kKeepFocusMessage = WM_APP + 2;
constexpr UINT kPressMessage = WM_APP + 3;
// A timer's id is this number plus its index in timers_, so the third timer has id 102 and
// WM_TIMER gets back to the entry by subtraction.
constexpr UINT_PTR kFirstTimerId = 100;
// Must stay above 0, because TrackPopupMenu returns 0 when the menu is dismissed without a choice.
constexpr UINT kFirstMenuId = 1000;
constexpr UINT_PTR kFocusSubclass = 1;
constexpr int kGlyphOverhang = 2;

// The cache key of FontOf. It has to hold each style field that changes the font: Arial at 13
// pixels, weight 700, italic gives "Arial/13/700i". A field left out would make two styles share
// one font.
std::string FontKey(const FontStyle& style) {
  return std::string(style.face) + "/" + std::to_string(style.pixels) + "/" +
         std::to_string(style.weight) + (style.italic ? "i" : "");
}

// Watches the focus of a control without replacing its behaviour. The main window's handle comes
// as the subclass's reference data.
LRESULT CALLBACK FocusSubclass(HWND control, UINT message, WPARAM wp, LPARAM lp, UINT_PTR,
                               DWORD_PTR window) {
  // Posted, not sent, so that the focus change is over before the window looks at where the focus
  // went.
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
    ::PostMessageW(reinterpret_cast<HWND>(window), kKeepFocusMessage, 1, 0);
  }
  return ::DefSubclassProc(control, message, wp, lp);
}

}  // namespace

/// The model's labels measured with the label's own font.
class WizardWindow::Measure : public TextMeasure {
 public:
  explicit Measure(WizardWindow& window) : window_(window) {}

  // The size of the text without word wrap. A measured width of 57 becomes 59; a width of 0 stays
  // 0, so an empty label gets no overhang.
  Rect FittedSize(const ControlRow& control, const std::string& text) override {
    RECT box{0, 0, 0, 0};
    Calculate(control, text, box, DT_CALCRECT | DT_NOPREFIX);
    // The last letter's smoothed edge may reach a pixel past the advance
    // widths the measure adds up.
    return {0, 0, box.right > 0 ? box.right + kGlyphOverhang : 0, box.bottom};
  }

  // DrawTextW keeps the given width, breaks the lines at words and moves only the bottom of the
  // box, which starts at 0 and so ends up as the height.
  int WrappedHeight(const ControlRow& control, const std::string& text, int width) override {
    RECT box{0, 0, width, 0};
    Calculate(control, text, box, DT_CALCRECT | DT_NOPREFIX | DT_WORDBREAK);
    return box.bottom;
  }

 private:
  // Measures with the same font MakeControl gives the control, since another font would break
  // lines elsewhere. The old font is selected back before the device context is released, because
  // that context is borrowed.
  void Calculate(const ControlRow& control, const std::string& text, RECT& box, UINT flags) {
    HDC dc = ::GetDC(window_.window_);
    HGDIOBJ old = ::SelectObject(dc, window_.FontOf(control.font));
    const std::wstring wide = Wide(text);
    if (wide.empty()) {
      // An empty label keeps one line's height.
      TEXTMETRICW metrics{};
      ::GetTextMetricsW(dc, &metrics);
      box.bottom = metrics.tmHeight;
      box.right = 0;
    } else {
      ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &box, flags);
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(window_.window_, dc);
  }

  WizardWindow& window_;
};

// Makes no window yet; that is left to Create. timerRunning_ runs parallel to timers_, with one
// flag per entry.
WizardWindow::WizardWindow(WizardModel& model) : model_(model), timers_(WizardTimers()) {
  timerRunning_.assign(timers_.size(), false);
}

// The order matters. The model may outlive this object, so it first lets go of the measure.
// Destroy then handles WM_DESTROY while the members still exist, and the fonts, brushes and
// pictures go only after the controls that use them.
WizardWindow::~WizardWindow() {
  model_.SetMeasure(nullptr);
  Destroy();
  for (auto& [key, font] : fonts_) ::DeleteObject(font);
  for (auto& [blue, brush] : brushes_) ::DeleteObject(brush);
  for (auto& [id, picture] : pictures_) ::DeleteObject(picture.bitmap);
  if (images_) ImageList_Destroy(images_);
  if (menu_) ::DestroyMenu(menu_);
}

// Returns false when the main window cannot be made. A child control that fails does not stop it;
// its place in controls_ stays null.
bool WizardWindow::Create() {
  INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS |
                                                      ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  WNDCLASSEXW type{};
  type.cbSize = sizeof(type);
  type.lpfnWndProc = &WizardWindow::WindowProc;
  type.hInstance = instance;
  type.hCursor = ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32512) /* IDC_ARROW */);
  type.lpszClassName = kWindowClass;
  ::RegisterClassExW(&type);  // fails harmlessly when a second window registers again

  // A tool window whose inside is the client area the pages are laid out
  // on; no close button, the window manager's close still comes (WM_CLOSE).
  const DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
  const DWORD exStyle = WS_EX_CONTROLPARENT;
  // Starts as the wanted client area and is widened by the frame and caption, so that the pages
  // get exactly kClientWidth by kClientHeight.
  RECT outer{0, 0, kClientWidth, kClientHeight};
  ::AdjustWindowRectEx(&outer, style, FALSE, exStyle);
  const int width = outer.right - outer.left;
  const int height = outer.bottom - outer.top;
  RECT work{};
  ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Centres the window in the work area: 1040 pixels of height and a window of 600 leave (1040 -
  // 600) / 2 = 220 above it. When the window is larger than the work area, the 0 keeps its top
  // left corner in view.
  const int x = work.left + std::max(0L, (work.right - work.left - width) / 2);
  const int y = work.top + std::max(0L, (work.bottom - work.top - height) / 2);
  // Passing this lets WindowProc store the object at WM_NCCREATE, so window_ is already set when
  // messages arrive during this call.
  window_ = ::CreateWindowExW(exStyle, kWindowClass, L"Setup", style, x, y, width, height, nullptr,
                              nullptr, instance, this);
  if (!window_) return false;

  // The pictures are decoded by the imaging component, a COM server.
  ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  for (const auto& id : {PictureId::Side, PictureId::Header, PictureId::Folder}) {
    pictures_[id] = LoadPicture(PictureResource(id));
  }
  // Needed before the controls are made, because MakeControl attaches the images to the lists. The
  // same holds for the tool tip window below.
  images_ = MakeImageList();
  toolTips_ = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP,
                                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_,
                                nullptr, instance, nullptr);
  for (std::size_t i = 0; i < model_.Count(); ++i) {
    HWND control = MakeControl(i);
    // A null handle is stored too. Skipping it would shift the later controls against their model
    // rows.
    controls_.push_back(control);
    if (control) indexOf_[control] = i;
  }
  // Later controls lie above earlier ones, as the table has them.
  for (HWND control : controls_) {
    if (control)
      ::SetWindowPos(control, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
  menu_ = ::CreatePopupMenu();
  for (std::size_t i = 0; i < WizardMenu().size(); ++i) {
    ::AppendMenuW(menu_, MF_STRING, kFirstMenuId + i, Wide(WizardMenu()[i].text).c_str());
  }
  // The measure takes its device context from window_ and is therefore made after it, but before
  // the first Render.
  measure_ = std::make_unique<Measure>(*this);
  model_.SetMeasure(measure_.get());
  Render();
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    if (timers_[i].startsRunning) StartTimer(timers_[i].name);
  }
  return true;
}

// Makes the control of one model row, or returns null. It is created without WS_VISIBLE and stays
// hidden until Render shows it. Needs window_, images_ and toolTips_ to be set up.
HWND WizardWindow::MakeControl(std::size_t index) {
  const ControlRow& row = model_.Row(index);
  const ControlState& state = model_.State(index);
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  const wchar_t* type = L"STATIC";
  // WS_CLIPSIBLINGS keeps overlapping controls from painting over one another.
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS;
  DWORD exStyle = 0;
  std::wstring text = Wide(state.text);
  HWND parent = window_;
  switch (row.kind) {
    case ControlKind::Picture:
      style |= SS_OWNERDRAW;
      break;
    case ControlKind::Label:
      // Drawn by the window over its own piece of the gradient; a click on
      // it comes as STN_CLICKED.
      style |= SS_OWNERDRAW | SS_NOTIFY;
      break;
    case ControlKind::TickBox:
      type = L"BUTTON";
      style |= BS_AUTOCHECKBOX | WS_TABSTOP;
      // The box carries no caption; its words are a label of their own, whose click Command
      // handles.
      text.clear();
      break;
    case ControlKind::Button:
      type = L"BUTTON";
      style |= BS_PUSHBUTTON | WS_TABSTOP;
      break;
    case ControlKind::GlowButton:
    case ControlKind::PictureButton:
      type = L"BUTTON";
      // Owner-drawn buttons are painted through WM_DRAWITEM, which Handle passes to DrawItem.
      style |= BS_OWNERDRAW | WS_TABSTOP;
      break;
    case ControlKind::Edit:
      type = L"EDIT";
      style |= ES_AUTOHSCROLL | WS_TABSTOP;
      exStyle |= WS_EX_CLIENTEDGE;
      break;
    case ControlKind::List:
      type = WC_LISTVIEWW;
      style |= LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP | WS_BORDER;
      // Without an action for the header, its columns should not look or behave like buttons.
      if (row.headerAction == WizardAction::None) style |= LVS_NOSORTHEADER;
      text.clear();
      break;
    case ControlKind::ProgressBar:
      type = PROGRESS_CLASSW;
      style |= PBS_SMOOTH;
      text.clear();
      break;
    case ControlKind::LogView:
      type = L"EDIT";
      style |= ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP;
      exStyle |= WS_EX_CLIENTEDGE;
      // The log's text is written by SetLogText, which also converts the line ends.
      text.clear();
      break;
  }
  // The control id is the index plus 1, so the first row does not get id 0.
  HWND control = ::CreateWindowExW(exStyle, type, text.c_str(), style, state.rect.x, state.rect.y,
                                   state.rect.width, state.rect.height, parent,
                                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(index + 1)),
                                   instance, nullptr);
  if (!control) return nullptr;
  ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(row.font)), FALSE);
  ::SetWindowSubclass(control, &FocusSubclass, kFocusSubclass,
                      reinterpret_cast<DWORD_PTR>(window_));
  if (row.kind == ControlKind::List) {
    ListView_SetExtendedListViewStyle(control, LVS_EX_FULLROWSELECT);
    if (images_) ListView_SetImageList(control, images_, LVSIL_SMALL);
    for (std::size_t c = 0; c < row.columns.size(); ++c) {
      // A local copy, because pszText wants a writable pointer that stays valid during the insert
      // message.
      std::wstring caption = Wide(row.columns[c].caption);
      LVCOLUMNW column{};
      column.mask = LVCF_TEXT | LVCF_WIDTH;
      column.cx = row.columns[c].width;
      column.pszText = caption.data();
      ::SendMessageW(control, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
    }
  }
  if (row.kind == ControlKind::ProgressBar) {
    ::SendMessageW(control, PBM_SETRANGE32, 0, progressMax_);
    ::SendMessageW(control, PBM_SETPOS, 0, 0);
  }
  if (row.kind == ControlKind::Edit && row.toolTip[0] != '\0' && toolTips_) {
    std::wstring tip = Wide(row.toolTip);
    TOOLINFOW tool{};
    tool.cbSize = sizeof(tool);
    // TTF_IDISHWND says that uId is a window handle, not a number. TTF_SUBCLASS lets the tool tip
    // see the control's mouse messages by itself, so nothing has to relay them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = tip.data();
    ::SendMessageW(toolTips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
  return control;
}

// Makes a font on first use and keeps it in fonts_, which owns it; callers must not delete the
// result. It does not return null for want of a matching face, as the stock font steps in.
HFONT WizardWindow::FontOf(const FontStyle& style) {
  const std::string key = FontKey(style);
  if (auto found = fonts_.find(key); found != fonts_.end()) return found->second;
  HFONT font = nullptr;
  // A style without a face means the system's message font. Its pixels, weight and italic are then
  // ignored.
  if (style.face[0] == '\0') {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof(metrics);
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
      font = ::CreateFontIndirectW(&metrics.lfMessageFont);
    }
  } else {
    // A negative height is the characters' height in pixels, as Qt's pixel size.
    font =
        ::CreateFontW(-style.pixels, 0, 0, 0, style.weight, style.italic ? TRUE : FALSE, FALSE,
                      FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                      ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, Wide(style.face).c_str());
  }
  if (!font) font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  fonts_[key] = font;
  return font;
}

void WizardWindow::Show() {
  ::ShowWindow(window_, SW_SHOW);
  // The setup's window comes to the front with the keyboard, as it was
  // started for. A window manager may refuse the keyboard to a tool window
  // that appears (openbox under Wine does): the window appears as a plain
  // one and becomes the tool window once it has the keyboard, its client
  // area kept.
  ::SetForegroundWindow(window_);
  const DWORD exStyle = static_cast<DWORD>(::GetWindowLongW(window_, GWL_EXSTYLE));
  // True on the first Show only, since the style is set here and later calls find it.
  if (!(exStyle & WS_EX_TOOLWINDOW)) {
    ::SetWindowLongW(window_, GWL_EXSTYLE, static_cast<LONG>(exStyle | WS_EX_TOOLWINDOW));
    RECT outer{0, 0, kClientWidth, kClientHeight};
    ::AdjustWindowRectEx(&outer, static_cast<DWORD>(::GetWindowLongW(window_, GWL_STYLE)), FALSE,
                         exStyle | WS_EX_TOOLWINDOW);
    ::SetWindowPos(window_, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
  }
  ::UpdateWindow(window_);
  KeepFocusInView();
}

// Null for an unknown name, for a control that could not be made, and before Create or after the
// window is destroyed, when controls_ is empty.
HWND WizardWindow::Control(const std::string& name) const {
  const std::optional<std::size_t> index = model_.Find(name);
  if (!index || *index >= controls_.size()) return nullptr;
  return controls_[*index];
}

// An empty name stands for a handle that is not one of the model's controls.
std::string WizardWindow::NameOf(HWND control) const {
  auto found = indexOf_.find(control);
  if (found == indexOf_.end()) return "";
  return model_.Row(found->second).name;
}

void WizardWindow::Render() {
  bool changed = false;
  // Setting a text makes the edit box send EN_CHANGE before the call returns, so a plain flag
  // around the loop is enough to catch it.
  rendering_ = true;
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    const unsigned parts = model_.Changed(i);
    HWND control = controls_[i];
    if (parts == kChangedNothing || !control) continue;
    changed = true;
    const ControlRow& row = model_.Row(i);
    const ControlState& state = model_.State(i);
    if (parts & kChangedRect) {
      ::SetWindowPos(control, nullptr, state.rect.x, state.rect.y, state.rect.width,
                     state.rect.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
    if (parts & kChangedText) {
      if (row.kind == ControlKind::Label || row.kind == ControlKind::Button ||
          row.kind == ControlKind::GlowButton || row.kind == ControlKind::Edit) {
        const std::wstring text = Wide(state.text);
        // Holds 511 characters and the terminator. A longer text never compares equal and is set
        // again.
        wchar_t shown[512] = {};
        ::GetWindowTextW(control, shown, 512);
        // Setting the text of an edit box moves its caret to the start. Text the box already
        // shows, such as what the user has just typed, is therefore left alone.
        if (text != shown) ::SetWindowTextW(control, text.c_str());
      } else if (row.kind == ControlKind::LogView) {
        SetLogText(state.text);
      }
      ::InvalidateRect(control, nullptr, TRUE);
    }
    if (parts & kChangedColour) ::InvalidateRect(control, nullptr, TRUE);
    if (parts & kChangedEnabled) ::EnableWindow(control, state.enabled ? TRUE : FALSE);
    if ((parts & kChangedTicked) && row.kind == ControlKind::TickBox) {
      ::SendMessageW(control, BM_SETCHECK, state.ticked ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    // SW_SHOWNA shows the control without activating it.
    if (parts & kChangedVisible) ::ShowWindow(control, state.visible ? SW_SHOWNA : SW_HIDE);
  }
  // Runs after the loop above, one control at a time to the top, so the last one in the list ends
  // up highest.
  for (std::size_t i : model_.Raised()) {
    if (controls_[i]) {
      ::SetWindowPos(controls_[i], HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  }
  // Told to the model last, once both loops have read what changed and what was raised.
  model_.Drawn();
  rendering_ = false;
  drawn_ = true;
  if (changed && window_) {
    // What the change uncovered is painted now: the installation keeps the
    // main thread busy after a change of page.
    if (::IsWindowVisible(window_)) {
      ::RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
    // The page may have changed: the focus must not stay on a control out of view.
    ::PostMessageW(window_, kKeepFocusMessage, 0, 0);
  }
}

void WizardWindow::Repaint() {
  if (!window_ || !::IsWindowVisible(window_)) return;
  ::RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

// Starting a timer that already runs sets it again under the same id, which begins its interval
// anew. An unknown name does nothing.
void WizardWindow::StartTimer(const std::string& name) {
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    if (timers_[i].name != name) continue;
    ::SetTimer(window_, kFirstTimerId + i, static_cast<UINT>(timers_[i].intervalMs), nullptr);
    timerRunning_[i] = true;
  }
}

void WizardWindow::StopTimer(const std::string& name) {
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    if (timers_[i].name != name) continue;
    ::KillTimer(window_, kFirstTimerId + i);
    timerRunning_[i] = false;
  }
}

bool WizardWindow::TimerRunning(const std::string& name) const {
  for (std::size_t i = 0; i < timers_.size(); ++i) {
    if (timers_[i].name == name) return timerRunning_[i];
  }
  return false;
}

// Keeps the position within the new range: at position 80, a maximum of 50 moves it to 50, and a
// negative maximum counts as 0. Both values are kept even while there is no bar.
void WizardWindow::SetProgressMax(int maximum) {
  progressMax_ = std::max(0, maximum);
  progressPosition_ = std::clamp(progressPosition_, 0, progressMax_);
  HWND bar = Control("Progress");
  if (!bar) return;
  ::SendMessageW(bar, PBM_SETRANGE32, 0, progressMax_);
  ::SendMessageW(bar, PBM_SETPOS, progressPosition_, 0);
}

void WizardWindow::SetProgressPosition(int position) {
  progressPosition_ = std::clamp(position, 0, progressMax_);
  if (HWND bar = Control("Progress")) ::SendMessageW(bar, PBM_SETPOS, progressPosition_, 0);
}

void WizardWindow::SetLogText(const std::string& text) {
  HWND log = Control("Memo4");
  if (!log) return;
  // Render calls this with the flag already set. Restoring the earlier value, not false, keeps the
  // rest of that loop protected.
  const bool wasRendering = rendering_;
  rendering_ = true;
  // The edit box shows line ends as CR LF.
  std::string shown;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Adds the CR only where it is missing: "a\nb" and "a\r\nb" both come out as "a\r\nb". The
    // test for 0 avoids reading before the start.
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) shown += '\r';
    shown += text[i];
  }
  ::SetWindowTextW(log, Wide(shown).c_str());
  rendering_ = wasRendering;
}

// The reverse of SetLogText: the CRs are dropped, so lines end in LF alone. Gives an empty text
// when there is no log control.
std::string WizardWindow::LogText() const {
  HWND log = Control("Memo4");
  if (!log) return "";
  const int length = ::GetWindowTextLengthW(log);
  // One character more than the length, for the terminator GetWindowTextW writes; the resize below
  // removes it again.
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  ::GetWindowTextW(log, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  std::string narrow = Narrow(text);
  narrow.erase(std::remove(narrow.begin(), narrow.end(), '\r'), narrow.end());
  return narrow;
}

// DestroyWindow delivers WM_DESTROY before it returns, and that clears window_, so a second call
// does nothing.
void WizardWindow::Destroy() {
  if (window_) ::DestroyWindow(window_);
}

// Puts the action in the message queue, so onPress runs after the current message is finished and
// not inside it.
void WizardWindow::PressLater(WizardAction action) {
  if (window_) ::PostMessageW(window_, kPressMessage, static_cast<WPARAM>(action), 0);
}

// Handles the notification code of a control. Handles that are not in indexOf_ are ignored.
void WizardWindow::Command(HWND control, int code) {
  auto found = indexOf_.find(control);
  if (found == indexOf_.end() || rendering_) return;
  const ControlRow& row = model_.Row(found->second);
  const std::string name = row.name;
  switch (row.kind) {
    case ControlKind::TickBox:
      if (code == BN_CLICKED) {
        // An automatic check box has switched itself before BN_CLICKED arrives, so this reads the
        // new state. The model learns it before onPress runs, so that the action sees the current
        // tick.
        model_.TickedByUser(name, ::SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED);
        if (row.action != WizardAction::None && onPress) onPress(row.action);
      }
      break;
    case ControlKind::Button:
    case ControlKind::GlowButton:
    case ControlKind::PictureButton:
      if (code == BN_CLICKED && row.action != WizardAction::None && onPress) onPress(row.action);
      break;
    case ControlKind::Label:
      // A click on the label of a tick box toggles the box.
      if (code == STN_CLICKED && row.action != WizardAction::None && onPress) onPress(row.action);
      break;
    case ControlKind::Edit:
      if (code == EN_CHANGE) {
        const int length = ::GetWindowTextLengthW(control);
        std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
        ::GetWindowTextW(control, text.data(), length + 1);
        text.resize(static_cast<std::size_t>(length));
        // The model gets the whole text after each change, not the single keystroke.
        model_.TypedByUser(name, Narrow(text));
      }
      break;
    case ControlKind::LogView:
      if (code == EN_CHANGE && onLogEdited) onLogEdited();
      break;
    default:
      break;
  }
}

LRESULT WizardWindow::Notify(const NMHDR& header) {
  auto found = indexOf_.find(header.hwndFrom);
  if (found == indexOf_.end()) return 0;
  const ControlRow& row = model_.Row(found->second);
  if (row.kind != ControlKind::List) return 0;
  if (header.code == NM_CLICK) {
    const auto& click = reinterpret_cast<const NMITEMACTIVATE&>(header);
    // A click below the last row comes with item -1 and must not count as a press on a row.
    if (click.iItem >= 0 && row.action != WizardAction::None && onPress) onPress(row.action);
  } else if (header.code == LVN_COLUMNCLICK) {
    if (row.headerAction != WizardAction::None && onPress) onPress(row.headerAction);
  } else if (header.code == NM_RCLICK && row.hasMenu) {
    // Screen coordinates, as TrackPopupMenu expects them.
    POINT at{};
    ::GetCursorPos(&at);
    ShowMenu(header.hwndFrom, at);
  }
  return 0;
}

// Waits until the menu closes. With TPM_RETURNCMD the choice is the return value: id 1002 is
// WizardMenu()[2], and 0 means nothing was chosen.
void WizardWindow::ShowMenu(HWND list, POINT at) {
  const UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(menu_, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, at.x,
                       at.y, 0, window_, nullptr));
  (void)list;
  if (chosen >= kFirstMenuId && chosen < kFirstMenuId + WizardMenu().size() && onPress) {
    onPress(WizardMenu()[chosen - kFirstMenuId].action);
  }
}

// Finds the object behind the handle through the window's user data, which is filled at
// WM_NCCREATE.
LRESULT CALLBACK WizardWindow::WindowProc(HWND window, UINT message, WPARAM wp, LPARAM lp) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
    auto* self = static_cast<WizardWindow*>(create->lpCreateParams);
    self->window_ = window;
    ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
  }
  auto* self = reinterpret_cast<WizardWindow*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
  // Messages before WM_NCCREATE and after WM_DESTROY have no object and get the default handling.
  if (!self) return ::DefWindowProcW(window, message, wp, lp);
  return self->Handle(message, wp, lp);
}

// Cases that return have dealt with the message; those that break leave it to DefWindowProcW at
// the end.
LRESULT WizardWindow::Handle(UINT message, WPARAM wp, LPARAM lp) {
  switch (message) {
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT paints every pixel
    case WM_PAINT: {
      PAINTSTRUCT paint{};
      HDC dc = ::BeginPaint(window_, &paint);
      RECT client{};
      ::GetClientRect(window_, &client);
      PaintBackground(dc, client, 0);
      PaintFocusFrame(dc);
      ::EndPaint(window_, &paint);
      return 0;
    }
    case WM_DRAWITEM:
      DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
      return TRUE;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN: {
      // For these messages wp is the control's device context and lp its handle. Without a brush
      // of its own the control gets the default colours.
      HBRUSH brush = BackgroundBrush(reinterpret_cast<HWND>(lp), reinterpret_cast<HDC>(wp));
      if (brush) return reinterpret_cast<LRESULT>(brush);
      break;
    }
    case WM_COMMAND:
      // lp is 0 for menu and accelerator commands, which have no control behind them.
      if (lp != 0) Command(reinterpret_cast<HWND>(lp), HIWORD(wp));
      return 0;
    case WM_NOTIFY:
      return Notify(*reinterpret_cast<const NMHDR*>(lp));
    case WM_TIMER: {
      const UINT_PTR id = wp;
      if (id >= kFirstTimerId && id < kFirstTimerId + timers_.size() && onTimer) {
        onTimer(timers_[id - kFirstTimerId].name);
      }
      return 0;
    }
    case kPressMessage:
      if (onPress) onPress(static_cast<WizardAction>(wp));
      return 0;
    case kRunStepsMessage:
      if (onRunSteps) onRunSteps();
      return 0;
    case kKeepFocusMessage:
      if (wp == 1) {
        FocusChanged();
      } else {
        KeepFocusInView();
      }
      return 0;
    case WM_ACTIVATE:
      // Posted because the default handling, which the break leads to, still has to set the focus.
      if (LOWORD(wp) != WA_INACTIVE) ::PostMessageW(window_, kKeepFocusMessage, 0, 0);
      break;
    case WM_CLOSE:
      // What the page's "zamknij" does; while none is offered the window stays.
      if (onCloseAsked) onCloseAsked();
      // Returning here keeps the message from DefWindowProcW, which would destroy the window.
      return 0;
    case WM_DESTROY: {
      for (std::size_t i = 0; i < timers_.size(); ++i) ::KillTimer(window_, kFirstTimerId + i);
      // The handle is kept aside because window_ is cleared before the user data is reset.
      HWND gone = window_;
      window_ = nullptr;
      ::SetWindowLongPtrW(gone, GWLP_USERDATA, 0);
      controls_.clear();
      indexOf_.clear();
      framed_ = nullptr;
      // Called last, when the handles are already cleared, so a callback that looks up a control
      // gets null. The return then avoids the default call below, which would use the null
      // window_.
      if (onDestroyed) onDestroyed();
      return 0;
    }
    default:
      break;
  }
  return ::DefWindowProcW(window_, message, wp, lp);
}

}  // namespace kestrova::app::win32
