// The wizard as the view of the installation driver: pages 4, 6 and 7 as
// the driver reaches them. The buttons of those pages hand over to the
// driver; nothing here runs an installation step.
#include <QProgressBar>
#include <QTreeWidget>
#include <algorithm>

#include "app/install_folder.h"
#include "app/qt_download_progress.h"
#include "app/qt_group_list.h"
#include "app/update_notice.h"
#include "app/wizard.h"
#include "base/messages.h"
#include "platform/facilities.h"
#include "platform/user_interaction.h"

namespace kestrova::app {

void TForm1::Dalej2Click() { driver_.Install(); }

void TForm1::Dalej3Click() {
  model_.Enable("Dalej3", false);
  Render();
  driver_.StartDownload();
}

void TForm1::KoniecPobierania() { driver_.DownloadEnded(); }

void TForm1::tmrdelayTimer() { driver_.Finish(); }

void TForm1::Dalej4Click() {
  driver_.Close(model_.Ticked("cbRun"));
  CloseWizard();
}

install::InstallationChoices TForm1::Choices() const {
  install::InstallationChoices choices;
  choices.katalogExe = InstallFolderWithBackslash(model_.Text("KatalogEXE"));
  choices.cbpulpit = model_.Ticked("cbpulpit");
  choices.cbstart = model_.Ticked("cbstart");
  choices.cbfast = model_.Ticked("cbfast");
  choices.cbProxy = model_.Ticked("cbProxy");
  choices.edtProxy = model_.Text("edtProxy");
  choices.edtPort = model_.Text("edtPort");
  return choices;
}

bool TForm1::Advanced() const { return model_.Ticked("cbAdv"); }

// Hands out a reference and not a copy. The object stays with the wizard, so the caller must not
// keep the reference longer than the window lives.
net::DownloadProgress& TForm1::Progress() { return *downloads_; }

void TForm1::OfferGroups(const net::OfferedGroups& offered) { groups_->Offer(offered); }

void TForm1::TickAllGroups() { groups_->TickAll(); }

net::GroupChoices TForm1::ChosenGroups() const { return groups_->Choices(); }

void TForm1::InstallationBegins() {
  model_.InstallationBegins(model_.Ticked("cbAdv"));
  Render();
}

void TForm1::ServiceWaitBegins() {
  SetProgressPosition(0);
  model_.ServiceWaitBegins();
  Render();
  Repaint();
}

// One step of the wait. Starting at 0, the bar reaches its maximum of 1000 on the hundredth call,
// so its fill tells nothing about how long the wait may still last.
void TForm1::ServiceWaitTick() {
  progress_->setMaximum(1000);
  SetProgressPosition(progress_->value() + 10);
  if (progress_->isVisible()) progress_->repaint();
}

void TForm1::ServiceWaitEnds() {
  model_.ServiceWaitEnds();
  Render();
}

void TForm1::ProgramsNotEnded(const std::string& message) {
  // "dalej >>>" can be pressed again.
  platform::Os().user->ShowMessage(platform::MessageKind::Error, "Instalator", message);
}

void TForm1::FilesBegin() {
  if (!state_.RepairMode) downloads_->SetProgressLabel(base::ExpandLineBreaks("Proszę czekać..."));
  model_.FilesBegin(state_.RepairMode);
  Render();
  if (!state_.RepairMode) Widget("lblPobieram")->repaint();
}

void TForm1::InstallationStopped(const std::string& reason) {
  // The wizard offers its failure marking and "zamknij" as the way out,
  // with the reason where a step gave one.
  model_.InstallationStopped(reason);
  Render();
  if (state_.RepairMode) CloseWizard();
}

// Only marks the failure; it neither changes the page nor closes the window, unlike
// InstallationStopped.
void TForm1::GroupListFailed() { MarkFailure(); }

void TForm1::ShowGroupChoice() {
  model_.ShowGroupChoice();
  Render();
  // The keyboard starts on the first row, marked as the focused one.
  if (listaInwestycji_->topLevelItemCount() > 0 && !listaInwestycji_->currentItem()) {
    listaInwestycji_->setCurrentItem(listaInwestycji_->topLevelItem(0));
  }
}

void TForm1::InstallationEnds() {
  model_.InstallationEnds();
  Render();
  if (!state_.RepairMode) Widget("lblPobieram")->repaint();
}

void TForm1::DownloadBegins() {
  model_.DownloadBegins();
  Render();
}

// Resets the range, left at 1000 by ServiceWaitTick, and starts both timers. When tmrdelay_ fires,
// tmrdelayTimer asks the driver to finish.
void TForm1::DownloadEnded() {
  progress_->setMaximum(100);
  SetProgressPosition(0);
  prg_->start();
  tmrdelay_->start();
}

void TForm1::ShowFinish(const MissingParts& missing) {
  prg_->stop();
  tmrdelay_->stop();
  // Groups are named as the data page showed them.
  MissingParts shown = missing;
  for (std::string& group : shown.groups) group = groups_->Caption(group);
  for (std::string& part : shown.earlier) part = groups_->Caption(part);
  model_.ShowFinish(MissingPartsText(shown), NamesMainProgram(missing.programFiles));
  if (state_.RepairMode) model_.SetTicked("cbRun", false);
  Render();
  if (state_.RepairMode) {
    if (notice_) notice_->ShowModal();
    CloseWizard();
  }
}

void TForm1::MarkFailure() {
  model_.MarkFailure();
  Render();
}

}  // namespace kestrova::app
