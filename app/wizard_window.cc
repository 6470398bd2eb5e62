// The wizard window as the flow's surface: painting now, the dialogs, the
// timers, the focus, the window itself, the group list and the download list.
#include <QCoreApplication>
#include <QProgressBar>
#include <QTreeWidget>

#include "app/agreement_dialog.h"
#include "app/folder_picker.h"
#include "app/qt_download_progress.h"
#include "app/qt_group_list.h"
#include "app/update_notice.h"
#include "app/wizard.h"
#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/machine_folders.h"

namespace kestrova::app {

// Uses repaint(), which paints before it returns, since a posted update would wait for an event
// loop that a busy main thread is not running. An unknown or hidden control is passed over.
void TForm1::RepaintNow(const std::string& control) {
  QWidget* widget = control.empty() ? this : Widget(control.c_str());
  if (widget && widget->isVisible()) widget->repaint();
}

// Input events run here too, so a press handler can start before this returns; callers need the
// model and the controls settled first.
void TForm1::LetMessagesRun() { QCoreApplication::processEvents(); }

// The answer comes back through the run's state, not from the dialog's return value. Nothing is
// reset here: without a dialog the result is whatever the flag already held.
bool TForm1::ShowAgreement() {
  // The dialog sets the run's flag as the user answers.
  if (agreement_) agreement_->ShowModal();
  return State().AgreementAccepted;
}

void TForm1::ShowUpdateNotice() {
  if (notice_) notice_->ShowModal();
}

std::optional<std::string> TForm1::PickFolder(const std::string& initial) {
  if (pickFolder) return pickFolder();
  FolderPicker picker(initial, this);
  return picker.Choose();
}

// A pickLogFile hook replaces the dialog, and its result is returned unchanged, without the
// conversion to a host path below.
std::optional<std::string> TForm1::PickLogFile(const std::string& folder,
                                               const std::string& fileName,
                                               const std::string& filter) {
  if (pickLogFile) return pickLogFile();
  // Saved within the machine, as the folder picker shows it: its drives
  // and Windows paths.
  FolderPicker dialog(folder, fileName, filter, this);
  std::optional<std::string> picked = dialog.Choose();
  if (!picked) return std::nullopt;
  std::string path = *picked;
  // A drive root such as "C:\" already ends in a backslash, while "C:\Logs" needs one before the
  // file name is joined on.
  if (path.back() != '\\') path += '\\';
  return platform::PathText(platform::HostPath(path + dialog.FileName()));
}

std::vector<std::string> TForm1::MachineDrives() const {
  return machineDrives ? machineDrives() : platform::MachineDrives();
}

// NAME has to be one that Timer knows, as the result is used directly.
void TForm1::StartTimer(const std::string& name) { Timer(name.c_str())->start(); }

void TForm1::StopTimer(const std::string& name) { Timer(name.c_str())->stop(); }

void TForm1::Focus(const std::string& control, bool byKeyboard) {
  Widget(control.c_str())->setFocus(byKeyboard ? Qt::TabFocusReason : Qt::OtherFocusReason);
}

void TForm1::HideWindow() { hide(); }

// close() delivers the close event before it returns, so closing_ has to be set first for the
// event's handling to see it. onClosed runs last, when the window has already dealt with the
// close.
void TForm1::CloseWindow() {
  closing_ = true;
  close();
  if (onClosed) onClosed();
}

void TForm1::OfferGroups(const net::OfferedGroups& offered) { groups_->Offer(offered); }

void TForm1::TickAllGroups() { groups_->TickAll(); }

void TForm1::UntickAllGroups() { groups_->UntickAll(); }

void TForm1::ToggleCurrentGroup() { groups_->ToggleCurrent(); }

void TForm1::FocusFirstGroupRow() {
  // A row that is already current is kept, so the user's place in the list survives a repeated
  // call; an empty list has no row 0 to take.
  if (listaInwestycji_->topLevelItemCount() > 0 && !listaInwestycji_->currentItem()) {
    listaInwestycji_->setCurrentItem(listaInwestycji_->topLevelItem(0));
  }
}

net::GroupChoices TForm1::ChosenGroups() const { return groups_->Choices(); }

void TForm1::AnimateDownloads() { downloads_->TimerPobierzTimer(); }

}  // namespace kestrova::app
