/*
 * Holds the wizard's controls as plain data and changes them page by page, so that layout, focus
 * order and button meaning can be worked out without a widget. Fixed rows and changeable states
 * sit in two vectors matched by index; setters write a state and mark the changed parts, and
 * Drawn() clears the marks. Pages change by shifting a control group by a fixed distance and
 * swapping the buttons in the bottom slot. The shifts are relative, so a Leave or Offer step and
 * its Back step must run in matching pairs. WizardFlow makes these calls and renders after them.
 */
#include "app/wizard_model.h"

#include <algorithm>
#include <stdexcept>

#include "base/messages.h"

namespace kestrova::app {

namespace {

/// Controls whose tops differ by at most this stand in one row.
constexpr int kSameRowPixels = 6;

/// The finish page's first line when something did not arrive.
constexpr const char* kIncompleteHeading = "Instalacja nie została ukończona w całości.";
/// The warning colour of that line and of the line naming what is missing.
constexpr Colour kWarning{0xff, 0xd8, 0x4d};
/// A red that keeps 5:1 against the dark blue behind the first line.
constexpr Colour kFailure{0xff, 0x5c, 0x5c};
/// The "run" line while there is no program to start.
constexpr Colour kRunDisabled{0xb8, 0xc4, 0xd8};
/// The proxy fields' background while the proxy box is off and on.
constexpr Colour kEditDisabled{0xc0, 0xc0, 0xc0};
constexpr Colour kEditEnabled = kWhite;

// A kind not listed here takes no focus, so a new focusable kind must be added or Tab will skip
// it.
bool TakesFocus(ControlKind kind) {
  switch (kind) {
    case ControlKind::TickBox:
    case ControlKind::Button:
    case ControlKind::GlowButton:
    case ControlKind::PictureButton:
    case ControlKind::Edit:
    case ControlKind::List:
      return true;
    default:
      return false;
  }
}

// Narrower than TakesFocus: tick boxes, edits and lists take the focus, but Enter does not press
// them.
bool IsButton(ControlKind kind) {
  return kind == ControlKind::Button || kind == ControlKind::GlowButton ||
         kind == ControlKind::PictureButton;
}

}  // namespace

// Compares whole names with only A to Z folded, so "KESTRO.EXE" matches while a name with a folder
// in front does not. An empty list gives false.
bool NamesMainProgram(const std::vector<std::string>& files) {
  auto lower = [](std::string text) {
    for (char& c : text) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
  };
  return std::any_of(files.begin(), files.end(),
                     [&](const std::string& name) { return lower(name) == "kestro.exe"; });
}

WizardModel::WizardModel() : rows_(WizardControls()) {
  for (const ControlRow& row : rows_) {
    ControlState state;
    state.rect = row.rect;
    state.text = row.text;
    state.colour = row.colour;
    state.visible = row.visible;
    state.enabled = row.enabled;
    state.ticked = row.ticked;
    states_.push_back(state);
  }
  // Each part of each control starts as changed, so the first drawing applies the full state.
  // Raised is left out because raised_ is still empty.
  changed_.assign(rows_.size(), ~0u & ~unsigned{kChangedRaised});
}

// An unknown name gives an empty result, which InView, Enter and ActionOf turn into a harmless
// answer; Index throws instead, so a misspelt name in a setter shows up at once.
std::optional<std::size_t> WizardModel::Find(const std::string& name) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (name == rows_[i].name) return i;
  }
  return std::nullopt;
}

std::size_t WizardModel::Index(const std::string& name) const {
  std::optional<std::size_t> index = Find(name);
  if (!index) throw std::logic_error("the wizard has no control " + name);
  return *index;
}

const ControlState& WizardModel::State(const std::string& name) const {
  return states_[Index(name)];
}

// The marks and the raise list go together; a list left behind would repeat old raises at the next
// drawing.
void WizardModel::Drawn() {
  std::fill(changed_.begin(), changed_.end(), kChangedNothing);
  raised_.clear();
}

void WizardModel::Touch(std::size_t index, unsigned parts) { changed_[index] |= parts; }

// Refits the rows at once, because texts set before the measure arrived kept their old size. A
// null measure turns fitting off.
void WizardModel::SetMeasure(TextMeasure* measure) {
  measure_ = measure;
  for (std::size_t i = 0; i < rows_.size(); ++i) Fit(i);
}

// Changes width and height but not x and y, so a fitted control keeps its top left corner when its
// text changes.
void WizardModel::Fit(std::size_t index) {
  if (!measure_ || !rows_[index].fitsText) return;
  const Rect size = measure_->FittedSize(rows_[index], states_[index].text);
  Rect& rect = states_[index].rect;
  rect.width = size.width;
  rect.height = size.height;
  Touch(index, kChangedRect);
}

void WizardModel::Show(const std::string& name, bool visible) {
  const std::size_t i = Index(name);
  states_[i].visible = visible;
  Touch(i, kChangedVisible);
}

void WizardModel::Enable(const std::string& name, bool enabled) {
  const std::size_t i = Index(name);
  states_[i].enabled = enabled;
  Touch(i, kChangedEnabled);
}

void WizardModel::SetText(const std::string& name, const std::string& text) {
  const std::size_t i = Index(name);
  states_[i].text = text;
  Touch(i, kChangedText);
  // Must follow the assignment, as Fit measures the stored text.
  Fit(i);
}

void WizardModel::SetColour(const std::string& name, std::optional<Colour> colour) {
  const std::size_t i = Index(name);
  states_[i].colour = colour;
  Touch(i, kChangedColour);
}

void WizardModel::SetTicked(const std::string& name, bool ticked) {
  const std::size_t i = Index(name);
  states_[i].ticked = ticked;
  Touch(i, kChangedTicked);
}

void WizardModel::SetRect(const std::string& name, const Rect& rect) {
  const std::size_t i = Index(name);
  states_[i].rect = rect;
  Touch(i, kChangedRect);
}

void WizardModel::Move(const std::string& name, int x, int y) {
  const std::size_t i = Index(name);
  states_[i].rect.x = x;
  states_[i].rect.y = y;
  Touch(i, kChangedRect);
}

// The order of calls is kept in raised_, and a control raised twice is listed twice.
void WizardModel::Raise(const std::string& name) {
  const std::size_t i = Index(name);
  raised_.push_back(i);
  Touch(i, kChangedRaised);
}

// Stores the value without marking a change, unlike SetTicked, so the user's own input is not
// queued to be written back to the control.
void WizardModel::TickedByUser(const std::string& name, bool ticked) {
  states_[Index(name)].ticked = ticked;
}

void WizardModel::TypedByUser(const std::string& name, const std::string& text) {
  states_[Index(name)].text = text;
}

// A control of another page may still be flagged visible while its group is shifted out of the
// client area, so the rectangle decides too. It must lie wholly inside: touching the right or
// bottom edge counts as in view, one pixel beyond does not.
bool WizardModel::InView(const std::string& name) const {
  const std::optional<std::size_t> index = Find(name);
  if (!index) return false;
  const ControlRow& row = rows_[*index];
  const ControlState& state = states_[*index];
  if (!state.visible) return false;
  // An emptied label shows nothing.
  if (row.kind == ControlKind::Label && state.text.empty()) return false;
  const Rect& r = state.rect;
  if (r.width <= 0 || r.height <= 0) return false;
  return r.x >= 0 && r.y >= 0 && r.x + r.width <= kClientWidth && r.y + r.height <= kClientHeight;
}

std::vector<std::string> WizardModel::ControlsInView() const {
  std::vector<std::string> names;
  for (const ControlRow& row : rows_) {
    if (InView(row.name)) names.push_back(row.name);
  }
  return names;
}

// Sorts by top, groups the result into rows, then sorts by row and left edge. A single sort with a
// tolerance would not do: tops 100, 105 and 110 would make neighbours equal but the ends unequal,
// which is no valid ordering for a sort.
std::vector<std::string> WizardModel::FocusOrder() const {
  std::vector<std::size_t> order;
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!TakesFocus(rows_[i].kind) || !states_[i].enabled || !InView(rows_[i].name)) continue;
    order.push_back(i);
  }
  auto top = [this](std::size_t i) { return states_[i].rect.y; };
  auto left = [this](std::size_t i) { return states_[i].rect.x; };
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return top(a) < top(b); });
  // Rows as the eye reads them: controls whose tops lie within a few pixels
  // of the row's first (the bottom row's buttons at 271 and 272) are one
  // row, taken left to right.
  std::vector<std::size_t> rowOf(order.size(), 0);
  // rowTop is the position of the row's first control, and distances are taken from it, not from
  // the previous control. With tops 100, 105 and 110, the second joins the first (5) and the third
  // starts a new row (10).
  for (std::size_t i = 1, rowTop = 0; i < order.size(); ++i) {
    if (top(order[i]) - top(order[rowTop]) > kSameRowPixels) rowTop = i;
    rowOf[i] = rowTop;
  }
  std::vector<std::size_t> position(order.size());
  for (std::size_t i = 0; i < position.size(); ++i) position[i] = i;
  // Sorts positions rather than the controls themselves, because rowOf is indexed by position in
  // the top-sorted order.
  std::stable_sort(position.begin(), position.end(), [&](std::size_t a, std::size_t b) {
    if (rowOf[a] != rowOf[b]) return rowOf[a] < rowOf[b];
    return left(order[a]) < left(order[b]);
  });
  std::vector<std::string> names;
  for (std::size_t p : position) names.push_back(rows_[order[p]].name);
  return names;
}

// Wraps at both ends. A current name outside the order starts at the first control going forward
// or the last going back; an empty order gives an empty name.
std::string WizardModel::NextFocus(const std::string& current, bool forward) const {
  const std::vector<std::string> order = FocusOrder();
  if (order.empty()) return {};
  const auto at = std::find(order.begin(), order.end(), current);
  if (at == order.end()) return forward ? order.front() : order.back();
  const std::size_t i = static_cast<std::size_t>(at - order.begin());
  // The size is added before subtracting one so the unsigned index cannot go below zero: at 0 of
  // 4, going back gives (0 + 4 - 1) % 4 = 3.
  return order[forward ? (i + 1) % order.size() : (i + order.size() - 1) % order.size()];
}

EnterOutcome WizardModel::Enter(const std::string& name) const {
  EnterOutcome outcome;
  const std::optional<std::size_t> index = Find(name);
  if (!index) return outcome;
  if (name == "edtProxy" || name == "edtPort") {
    // Enter is swallowed and moves on to the next control; after the port
    // that is the page's "dalej >>>", never "zamknij".
    outcome.taken = true;
    // When "Dalej2" is disabled or out of view, the port falls back to the next control, as the
    // proxy host does.
    if (name == "edtPort" && Enabled("Dalej2") && InView("Dalej2")) {
      outcome.focus = "Dalej2";
    } else {
      outcome.focusNext = true;
    }
    return outcome;
  }
  // A disabled button leaves the outcome untaken, with no action to press.
  if (IsButton(rows_[*index].kind) && states_[*index].enabled) {
    outcome.taken = true;
    outcome.press = rows_[*index].action;
  }
  return outcome;
}

WizardAction WizardModel::ActionOf(const std::string& name) const {
  const std::optional<std::size_t> index = Find(name);
  return index ? rows_[*index].action : WizardAction::None;
}

bool WizardModel::Pressable(const std::string& name) const { return Enabled(name) && InView(name); }

// Exit wins when both buttons can be pressed. With neither, closing has no action, which can be
// the case once FilesBegin has hidden "ExitButton" and "Dalej4" is not yet offered.
WizardAction WizardModel::CloseAction() const {
  if (Pressable("ExitButton")) return WizardAction::Exit;
  if (Pressable("Dalej4")) return WizardAction::Close;
  return WizardAction::None;
}

// Adds to the current y, so calling it twice with the same distance moves the group twice.
void WizardModel::MoveGroup(ControlGroup group, int dy) {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].group != group) continue;
    states_[i].rect.y += dy;
    Touch(i, kChangedRect);
  }
}

// The next buttons share this one place, so the page steps hide the old one when offering the new.
void WizardModel::ToSlot(const std::string& nextButton) { Move(nextButton, kSlotLeft, kSlotTop); }

void WizardModel::BackToSlotTop(const std::string& backButton) {
  Move(backButton, State(backButton).rect.x, kSlotTop);
}

// Both lists use this same rectangle, so DownloadBegins hides the group list before showing the
// download list.
void WizardModel::ShowList(const std::string& list) {
  SetRect(list, {95, 71, 506, 147});
  Show(list);
  Raise(list);
}

void WizardModel::LeaveStart(bool advanced) {
  Hide("Label1");
  Hide("cbAdv");
  if (advanced) MoveGroup(ControlGroup::Directory, -kDirectoryDistance);
  // Disabled here but hidden only in OfferDirectoryPage: InstallButonClick lets messages run in
  // between, and a second press must not start the step again.
  Enable("InstallButon", false);
}

void WizardModel::OfferDirectoryPage() {
  Hide("InstallButon");
  ToSlot("Dalej1");
  Enable("Dalej1");
  Show("Dalej1");
  BackToSlotTop("wstecz1");
  Show("wstecz1");
  Enable("wstecz1");
}

// Undoes LeaveStart and OfferDirectoryPage together. The shift has no advanced test, so it fits
// only after LeaveStart(true) has brought the group in.
void WizardModel::BackToStart() {
  Show("Label1");
  Show("cbAdv");
  MoveGroup(ControlGroup::Directory, kDirectoryDistance);
  Enable("InstallButon");
  Show("InstallButon");
  Enable("Dalej1", false);
  Hide("Dalej1");
  Hide("wstecz1");
  Enable("wstecz1", false);
}

// Without the advanced choice neither group was brought in, so nothing is shifted and the page is
// passed unseen.
void WizardModel::LeaveDirectoryPage(bool advanced) {
  Enable("Dalej1", false);
  if (advanced) {
    MoveGroup(ControlGroup::Directory, kDirectoryDistance);
    MoveGroup(ControlGroup::Connection, -kConnectionDistance);
  }
}

// Leaves the background colours alone; ProxyBoxChanged sets them, reached from Dalej1Click when
// the box was not ticked before.
void WizardModel::OfferStoredProxy(const std::string& host, const std::string& port) {
  SetText("edtProxy", host);
  SetText("edtPort", port);
  SetTicked("cbProxy", true);
  Enable("edtProxy");
  Enable("edtPort");
}

void WizardModel::OfferConnectionPage() {
  Hide("Dalej1");
  ToSlot("Dalej2");
  Enable("Dalej2");
  Show("Dalej2");
  Hide("wstecz1");
  BackToSlotTop("wstecz2");
  Show("wstecz2");
  Enable("wstecz2");
}

// Reverses LeaveDirectoryPage(true) and OfferConnectionPage. "wstecz1" needs showing but not
// enabling, since it was only hidden; "Dalej1" was disabled as well and needs both.
void WizardModel::BackToDirectoryPage() {
  MoveGroup(ControlGroup::Directory, -kDirectoryDistance);
  MoveGroup(ControlGroup::Connection, kConnectionDistance);
  Show("Dalej1");
  Enable("Dalej1");
  Enable("Dalej2", false);
  Hide("Dalej2");
  Show("wstecz1");
  Hide("wstecz2");
  Enable("wstecz2", false);
}

// Unticking empties and disables both fields. Ticking without a system proxy keeps the texts
// already there, such as those from OfferStoredProxy.
void WizardModel::ProxyBoxChanged(
    const std::optional<std::pair<std::string, std::string>>& system) {
  const bool on = Ticked("cbProxy");
  for (const char* edit : {"edtProxy", "edtPort"}) {
    if (!on) SetText(edit, "");
    Enable(edit, on);
    SetColour(edit, on ? kEditEnabled : kEditDisabled);
  }
  if (on && system) {
    SetText("edtProxy", system->first);
    SetText("edtPort", system->second);
  }
}

void WizardModel::ShowDiagnostics() { Show("Button1"); }

bool WizardModel::ToggleLogView() {
  // The visibility of "Button3" is the record of whether the log is open, so it must change
  // together with "Memo4".
  if (Visible("Button3")) {
    Hide("Memo4");
    Hide("Button3");
    return false;
  }
  Show("Button3");
  SetRect("Memo4", {0, 0, kClientWidth, kLogViewHeight});
  Show("Memo4");
  // The log view goes up first and the two buttons after it, otherwise it would cover them.
  Raise("Memo4");
  Raise("Button1");
  Raise("Button3");
  return true;
}

void WizardModel::InstallationBegins(bool advanced) {
  Hide("wstecz2");
  // Must get the same choice as LeaveDirectoryPage, whose shift of the connection group this takes
  // back.
  if (advanced) MoveGroup(ControlGroup::Connection, kConnectionDistance);
}

void WizardModel::ServiceWaitBegins() {
  Show("lblPobieram");
  Show("Progress");
}

void WizardModel::ServiceWaitEnds() {
  Hide("lblPobieram");
  Hide("Progress");
}

void WizardModel::FilesBegin(bool repair) {
  Enable("Dalej2", false);
  Hide("ExitButton");
  if (!repair) Show("lblPobieram");
}

// Brings in the finish group just as ShowFinish does, so only one of the two may run; a second
// shift would carry the group past its place.
void WizardModel::InstallationStopped(const std::string& reason) {
  // The failure marking and "zamknij" as the way out, with the reason
  // where a step gave one.
  MarkFailure();
  SetText("lblBraki", reason);
  Show("lblBraki", !reason.empty());
  Hide("lblPobieram");
  Hide("Dalej2");
  MoveGroup(ControlGroup::Finish, -kFinishDistance);
  // Dalej4Click hands this tick to the driver's Close, so a stopped installation passes false
  // unless the box is ticked again.
  SetTicked("cbRun", false);
  ToSlot("Dalej4");
  Enable("Dalej4");
  Show("Dalej4");
}

void WizardModel::MarkFailure() {
  SetText("lbl1", base::ExpandLineBreaks("Instalacja zakończona niepowodzeniem"));
  SetColour("lbl1", kFailure);
  for (const char* name : {"lbl2", "lbl3", "lbl4", "wstecz1", "wstecz2"}) Hide(name);
  // Remembered so that ShowFinish, when the run goes on after GroupListFailed, does not replace
  // the failure heading with the milder one.
  failureMarked_ = true;
}

void WizardModel::ShowGroupChoice() { ShowList("ListaInwestycji"); }

void WizardModel::InstallationEnds() {
  Hide("Dalej2");
  ToSlot("Dalej3");
  Enable("Dalej3");
  Show("Dalej3");
}

void WizardModel::DownloadBegins() {
  Enable("Dalej3", false);
  Hide("ListaInwestycji");
  ShowList("Pobieram");
}

void WizardModel::ShowFinish(const std::string& missing, bool noProgram) {
  for (const char* name : {"Pobieram", "Progress", "lblPobieram", "Dalej3"}) Hide(name);
  ToSlot("Dalej4");
  Enable("Dalej4");
  Show("Dalej4");
  MoveGroup(ControlGroup::Finish, -kFinishDistance);
  if (!missing.empty() && !failureMarked_) {
    SetText("lbl1", kIncompleteHeading);
    SetColour("lbl1", kWarning);
  }
  // Comes after the group's shift, because it sets final heights that a later shift could move
  // again.
  LayOutMissingLine(missing);
  if (noProgram) {
    // There is no program to start.
    SetTicked("cbRun", false);
    // Disabling as well as unticking matters: lblRunClick toggles the box only while it is
    // enabled.
    Enable("cbRun", false);
    SetColour("lblRun", kRunDisabled);
  }
}

void WizardModel::LayOutMissingLine(const std::string& text) {
  SetText("lblBraki", text);
  Show("lblBraki", !text.empty());
  if (text.empty()) return;
  SetColour("lblBraki", kWarning);
  // The line wraps; when it needs more room than there is under the thanks,
  // it takes the thanks' place. The run box follows below it.
  const ControlRow& braki = rows_[Index("lblBraki")];
  // Without a measure the height is 0, and InView then counts the line as out of view.
  int height = measure_ ? measure_->WrappedHeight(braki, text, kMissingWidth) : 0;
  int top = kMissingTop;
  if (top + height + 4 > kRunLowest && Visible("lbl4")) {
    Hide("lbl4");
    top = kThanksTop;
  }
  // Caps the height so that the text plus its gap of 4 ends no lower than kRunLowest, where the
  // run box may start. Text needing more room than that does not get it.
  height = std::min(height, kRunLowest - 4 - top);
  // Replaces any size that SetText fitted above, so it has to come after it.
  SetRect("lblBraki", {102, top, kMissingWidth, height});
  // A short text leaves the run box at kRunTop; a longer one pushes it down, at most to
  // kRunLowest. The box and its label get the same top to stay on one line.
  const int runTop = std::clamp(top + height + 4, kRunTop, kRunLowest);
  Move("cbRun", State("cbRun").rect.x, runTop);
  Move("lblRun", State("lblRun").rect.x, runTop);
}

}  // namespace kestrova::app
