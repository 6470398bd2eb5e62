// What the setup wizard TForm1 is, with no window toolkit: the table of its
// controls (kind, name, group, place and size in client pixels, text, font,
// colour, first state), the rules that show, hide, enable and move them as
// the pages change, the order the keyboard goes through them and what a
// press on each does. A view draws the table with its toolkit's controls at
// the same places and keeps them as the model says after every change.
//
// The window shows the top-left corner of a design surface of 1030 × 737.
// A page is brought into view by moving its group of controls up by the
// group's distance and taken away by moving it down again; the current
// page's "dalej >>>" button is moved into the button slot.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::app {

/// The outer size the window is given at start.
inline constexpr int kOuterWidth = 611;
inline constexpr int kOuterHeight = 328;
/// Its client area: the outer size less the tool window's 3-pixel frame
/// and its caption (20 pixels with its frame line).
inline constexpr int kClientWidth = 605;
inline constexpr int kClientHeight = 302;
/// The design surface the controls are laid out on.
inline constexpr int kSurfaceWidth = 1030;
inline constexpr int kSurfaceHeight = 737;

/// The distances the three groups move by.
inline constexpr int kDirectoryDistance = 225;
inline constexpr int kConnectionDistance = 350;
inline constexpr int kFinishDistance = 450;
/// The button slot: the place of "instaluj >>>".
inline constexpr int kSlotLeft = 526;
inline constexpr int kSlotTop = 271;
/// The log box's height: the window's outer height less 65.
inline constexpr int kLogViewHeight = kOuterHeight - 65;

enum class ControlKind {
  Picture,        // a fixed picture
  Label,          // text on the gradient, transparent
  TickBox,        // a tick box without its own text
  Button,         // a plain push button
  GlowButton,     // the two main buttons, drawn blue with a light edge
  PictureButton,  // a flat picture that is pressed (the folder icon)
  Edit,           // a one-line edit box
  List,           // a report-style list with a header and row icons
  ProgressBar,    // a bar without text
  LogView,        // the editable install log, over the pages
};

/// The pictures of the controls that show one.
enum class PictureId { None, Side, Header, Folder };

/// The group a control moves with; Frame controls stay where they are and
/// are only shown, hidden and moved into the button slot.
enum class ControlGroup { Frame, Directory, Connection, Finish };

/// What a press (a click, Enter on a button, Space on a tick box) does.
enum class WizardAction {
  None,
  Install,          // "instaluj >>>"
  Exit,             // "zamknij" of the first pages
  Next1,            // "dalej >>>" of the directory page
  Next2,            // "dalej >>>" of the connection page: the installation
  Next3,            // "dalej >>>" of the data page: the download
  Close,            // "zamknij" of the finish page
  Back1,            // "<<< wstecz" of the directory page
  Back2,            // "<<< wstecz" of the connection page
  PickFolder,       // the folder icon
  ProxyBox,         // the proxy box ticked or unticked
  ShowLog,          // "Pokaz log"
  SaveLog,          // "Zapisz log"
  ToggleAdvanced,   // the label of "Instalacja zaawansowana" toggles its box
  ToggleRun,        // the label of "uruchom program" toggles its box
  ToggleGroup,      // a row of the group list
  TickAllGroups,    // the group list's header and "Zaznacz wszystko"
  UntickAllGroups,  // "Odznacz wszystko"
};

/// A font as face, character height in pixels and weight; an empty face is
/// the window system's own font for the kind of control.
struct FontStyle {
  const char* face = "";
  int pixels = 0;
  int weight = 400;
  bool italic = false;
  bool operator==(const FontStyle&) const = default;
};
inline constexpr int kRegularWeight = 400;
inline constexpr int kBoldWeight = 700;

struct Colour {
  std::uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Colour&) const = default;
};
inline constexpr Colour kWhite{255, 255, 255};

/// A place and size in the window's client pixels (the surface's top-left
/// corner is the client area's).
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct ListColumn {
  const char* caption;
  int width;
};

/// One row of the control table: what the control is and how it starts.
struct ControlRow {
  ControlKind kind = ControlKind::Label;
  const char* name = "";
  ControlGroup group = ControlGroup::Frame;
  Rect rect{};
  /// The label's size is its text's (measured by the view); RECT gives
  /// its place only.
  bool fitsText = false;
  const char* text = "";
  FontStyle font{};
  /// The text colour (labels) or, for edit boxes, the background when set.
  std::optional<Colour> colour;
  bool visible = true;
  bool enabled = true;
  bool ticked = false;
  WizardAction action = WizardAction::None;
  PictureId picture = PictureId::None;
  const char* toolTip = "";
  std::vector<ListColumn> columns{};
  /// The label wraps its text at its width.
  bool wraps = false;
  /// What a press on the list's header does; whether the list offers the
  /// menu "PopupMenu1".
  WizardAction headerAction = WizardAction::None;
  bool hasMenu = false;
};

/// Every control of the wizard, in the order they are made (later ones lie
/// above earlier ones).
const std::vector<ControlRow>& WizardControls();

/// The entries of the group list's menu "PopupMenu1".
struct MenuItemRow {
  const char* name;
  const char* text;
  int icon;  // an image list index (net::kIcon...)
  WizardAction action;
};
const std::vector<MenuItemRow>& WizardMenu();

/// The wizard's timers and their intervals in milliseconds.
struct TimerRow {
  const char* name;
  int intervalMs;
  bool startsRunning;
};
std::vector<TimerRow> WizardTimers();

/// True when FILES (what did not arrive) name the main program Kestro.exe,
/// in any letter case: the finish page then offers no program to start.
bool NamesMainProgram(const std::vector<std::string>& files);

/// What the view measures for the model: the size of a label fitted to its
/// text, the height of a wrapped label at a width.
class TextMeasure {
 public:
  virtual ~TextMeasure() = default;
  virtual Rect FittedSize(const ControlRow& control, const std::string& text) = 0;
  virtual int WrappedHeight(const ControlRow& control, const std::string& text, int width) = 0;
};

/// A control's state as it stands now.
struct ControlState {
  Rect rect;
  std::string text;
  std::optional<Colour> colour;
  bool visible = true;
  bool enabled = true;
  bool ticked = false;
};

/// Which parts of a control's state a change touched since the view last
/// drew it; a part set again to the same value is drawn again too.
enum ChangedPart : unsigned {
  kChangedNothing = 0,
  kChangedRect = 1,
  kChangedText = 2,
  kChangedColour = 4,
  kChangedVisible = 8,
  kChangedEnabled = 16,
  kChangedTicked = 32,
  kChangedRaised = 64,
};

/// What the keyboard's Enter does on a control.
struct EnterOutcome {
  bool taken = false;  // the key goes no further
  WizardAction press = WizardAction::None;
  std::string focus;       // the control that takes the focus, if any
  bool focusNext = false;  // the focus goes on to the next control
};

class WizardModel {
 public:
  WizardModel();

  // The table and the state.
  std::size_t Count() const { return rows_.size(); }
  const ControlRow& Row(std::size_t index) const { return rows_[index]; }
  const ControlState& State(std::size_t index) const { return states_[index]; }
  /// The index of NAME, nullopt when the wizard has no such control.
  std::optional<std::size_t> Find(const std::string& name) const;
  const ControlState& State(const std::string& name) const;
  /// The changed parts of control INDEX since the last Drawn().
  unsigned Changed(std::size_t index) const { return changed_[index]; }
  /// The view drew every change.
  void Drawn();
  /// The order of the raises asked for since the last Drawn().
  const std::vector<std::size_t>& Raised() const { return raised_; }

  /// Sizes the labels that fit their text; called by the view once its
  /// controls exist and whenever a label's text changes.
  void SetMeasure(TextMeasure* measure);

  void Show(const std::string& name, bool visible = true);
  void Hide(const std::string& name) { Show(name, false); }
  void Enable(const std::string& name, bool enabled = true);
  void SetText(const std::string& name, const std::string& text);
  void SetColour(const std::string& name, std::optional<Colour> colour);
  void SetTicked(const std::string& name, bool ticked);
  void SetRect(const std::string& name, const Rect& rect);
  void Move(const std::string& name, int x, int y);
  void Raise(const std::string& name);
  /// What the user did in the view itself (a tick, a typed text): taken
  /// over without drawing it again.
  void TickedByUser(const std::string& name, bool ticked);
  void TypedByUser(const std::string& name, const std::string& text);

  bool Ticked(const std::string& name) const { return State(name).ticked; }
  const std::string& Text(const std::string& name) const { return State(name).text; }
  bool Visible(const std::string& name) const { return State(name).visible; }
  bool Enabled(const std::string& name) const { return State(name).enabled; }

  /// True when NAME is shown and lies wholly inside the client area (an
  /// emptied label shows nothing).
  bool InView(const std::string& name) const;
  /// The controls in view, in table order.
  std::vector<std::string> ControlsInView() const;
  /// The controls that take the focus: enabled and in view, in rows as the
  /// eye reads them (tops within a few pixels are one row), left to right.
  std::vector<std::string> FocusOrder() const;
  /// The control after (or before) CURRENT in the focus order, wrapping;
  /// the first (last) when CURRENT is not in it; empty when none is.
  std::string NextFocus(const std::string& current, bool forward) const;
  /// What Enter on NAME does.
  EnterOutcome Enter(const std::string& name) const;
  /// What a press on NAME does (its table action).
  WizardAction ActionOf(const std::string& name) const;
  /// Whether a press on NAME does anything now (shown and enabled).
  bool Pressable(const std::string& name) const;
  /// What the window manager's close does on the page in view: the page's
  /// "zamknij", or nothing while there is none.
  WizardAction CloseAction() const;

  // The pages. Each rule changes the controls only; the view runs what
  // the press does besides (dialogs, the installation driver).

  /// "instaluj >>>" accepted: the start page's tick box goes, the
  /// directory page comes into view when ADVANCED; the button is disabled
  /// until the next step takes it away.
  void LeaveStart(bool advanced);
  /// The directory page's buttons in the slot.
  void OfferDirectoryPage();
  /// "<<< wstecz" of the directory page: the start page again.
  void BackToStart();
  /// "dalej >>>" of the directory page pressed: the connection page comes
  /// into view when ADVANCED.
  void LeaveDirectoryPage(bool advanced);
  /// The proxy an earlier installation stored, offered again.
  void OfferStoredProxy(const std::string& host, const std::string& port);
  /// The connection page's buttons in the slot.
  void OfferConnectionPage();
  /// "<<< wstecz" of the connection page: the directory page again.
  void BackToDirectoryPage();
  /// The proxy box ticked or unticked: the fields follow it; a ticked box
  /// takes the system's proxy when there is one (HOST and PORT).
  void ProxyBoxChanged(const std::optional<std::pair<std::string, std::string>>& system);
  /// The diagnostic mode shows "Pokaz log".
  void ShowDiagnostics();
  /// "Pokaz log": the log view and "Zapisz log" come, or go when shown;
  /// true when they are shown now.
  bool ToggleLogView();

  void InstallationBegins(bool advanced);
  void ServiceWaitBegins();
  void ServiceWaitEnds();
  /// The files are laid out; the progress label shows unless REPAIR.
  void FilesBegin(bool repair);
  /// The installation stopped: the failure marking and the finish page
  /// with REASON (empty: none given).
  void InstallationStopped(const std::string& reason);
  /// The failure marking: the first line says the installation failed.
  void MarkFailure();
  bool FailureMarked() const { return failureMarked_; }
  void ShowGroupChoice();
  void InstallationEnds();
  void DownloadBegins();
  /// The finish page, naming what is missing (MISSING, empty when all
  /// arrived); NO_PROGRAM when the main program did not arrive.
  void ShowFinish(const std::string& missing, bool noProgram);

  /// The controls of each page as they are shown.
  static constexpr int kThanksTop = 190;
  static constexpr int kMissingTop = 212;
  static constexpr int kMissingWidth = 490;
  static constexpr int kRunTop = 242;
  /// The run box stays above the diagnostic buttons of the bottom row.
  static constexpr int kRunLowest = 250;

 private:
  std::size_t Index(const std::string& name) const;
  void Touch(std::size_t index, unsigned parts);
  void MoveGroup(ControlGroup group, int dy);
  void ToSlot(const std::string& nextButton);
  void BackToSlotTop(const std::string& backButton);
  void ShowList(const std::string& list);
  void Fit(std::size_t index);
  void LayOutMissingLine(const std::string& text);

  const std::vector<ControlRow>& rows_;
  std::vector<ControlState> states_;
  std::vector<unsigned> changed_;
  std::vector<std::size_t> raised_;
  TextMeasure* measure_ = nullptr;
  bool failureMarked_ = false;
};

}  // namespace kestrova::app
