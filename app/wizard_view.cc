// The wizard as the view of the installation driver: pages 4, 6 and 7 as
// the driver reaches them. The buttons of those pages hand over to the
// driver; nothing here runs an installation step.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "app/qt_download_progress.h"
#include "app/qt_group_list.h"
#include "app/qt_text.h"
#include "app/update_notice.h"
#include "app/wizard.h"
#include "base/messages.h"
#include "platform/facilities.h"
#include "platform/user_interaction.h"

namespace kestrova::app {

namespace {

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

void TForm1::Dalej2Click() { driver_.Install(); }

void TForm1::Dalej3Click() {
  dalej3_->setEnabled(false);
  driver_.StartDownload();
}

void TForm1::KoniecPobierania() { driver_.DownloadEnded(); }

void TForm1::tmrdelayTimer() { driver_.Finish(); }

void TForm1::Dalej4Click() {
  driver_.Close(cbRun_->isChecked());
  CloseWizard();
}

install::InstallationChoices TForm1::Choices() const {
  install::InstallationChoices choices;
  choices.katalogExe = Utf8(katalogExe_->text());
  choices.cbpulpit = cbpulpit_->isChecked();
  choices.cbstart = cbstart_->isChecked();
  choices.cbfast = cbfast_->isChecked();
  choices.cbProxy = cbProxy_->isChecked();
  choices.edtProxy = Utf8(edtProxy_->text());
  choices.edtPort = Utf8(edtPort_->text());
  return choices;
}

bool TForm1::Advanced() const { return cbAdv_->isChecked(); }

net::DownloadProgress& TForm1::Progress() { return *downloads_; }

void TForm1::OfferGroups(const net::OfferedGroups& offered) { groups_->Offer(offered); }

void TForm1::TickAllGroups() { groups_->TickAll(); }

net::GroupChoices TForm1::ChosenGroups() const { return groups_->Choices(); }

void TForm1::InstallationBegins() {
  wstecz2_->hide();
  if (cbAdv_->isChecked()) MoveGroup(connectionGroup_, kConnectionDistance);
}

void TForm1::ServiceWaitBegins() {
  SetProgressPosition(0);
  lblPobieram_->show();
  progress_->show();
  Repaint();
}

void TForm1::ServiceWaitTick() {
  progress_->setMaximum(1000);
  SetProgressPosition(progress_->value() + 10);
  if (progress_->isVisible()) progress_->repaint();
}

void TForm1::ServiceWaitEnds() {
  lblPobieram_->hide();
  progress_->hide();
}

void TForm1::ProgramsNotEnded(const std::string& message) {
  // "dalej >>>" can be pressed again.
  platform::Os().user->ShowMessage(platform::MessageKind::Error, "Instalator", message);
}

void TForm1::FilesBegin() {
  dalej2_->setEnabled(false);
  exitButton_->hide();
  if (!state_.RepairMode) {
    downloads_->SetProgressLabel(base::ExpandLineBreaks("Proszę czekać..."));
    lblPobieram_->show();
    lblPobieram_->repaint();
  }
}

void TForm1::InstallationStopped(const std::string& reason) {
  // The wizard offers its failure marking and "zamknij" as the way out,
  // with the reason where a step gave one.
  MarkFailure();
  lblBraki_->setText(Text(reason));
  lblBraki_->setVisible(!reason.empty());
  lblPobieram_->hide();
  dalej2_->hide();
  MoveGroup(finishGroup_, -kFinishDistance);
  cbRun_->setChecked(false);
  ToSlot(dalej4_);
  dalej4_->setEnabled(true);
  dalej4_->show();
  if (state_.RepairMode) CloseWizard();
}

void TForm1::GroupListFailed() { MarkFailure(); }

void TForm1::ShowGroupChoice() { ShowLists(listaInwestycji_); }

void TForm1::InstallationEnds() {
  dalej2_->hide();
  ToSlot(dalej3_);
  dalej3_->setEnabled(true);
  dalej3_->show();
  if (!state_.RepairMode) lblPobieram_->repaint();
}

void TForm1::DownloadBegins() {
  dalej3_->setEnabled(false);
  listaInwestycji_->hide();
  ShowLists(pobieram_);
}

void TForm1::DownloadEnded() {
  progress_->setMaximum(100);
  SetProgressPosition(0);
  prg_->start();
  tmrdelay_->start();
}

void TForm1::ShowFinish(const MissingParts& missing) {
  prg_->stop();
  tmrdelay_->stop();
  pobieram_->hide();
  progress_->hide();
  lblPobieram_->hide();
  dalej3_->hide();
  ToSlot(dalej4_);
  dalej4_->setEnabled(true);
  dalej4_->show();
  MoveGroup(finishGroup_, -kFinishDistance);
  const std::string text = MissingPartsText(missing);
  lblBraki_->setText(Text(text));
  lblBraki_->setVisible(!text.empty());
  if (state_.RepairMode) {
    cbRun_->setChecked(false);
    if (notice_) notice_->ShowModal();
    CloseWizard();
  }
}

void TForm1::MarkFailure() {
  lbl1_->setText(Text(base::ExpandLineBreaks("Instalacja zakończona niepowodzeniem")));
  lbl1_->setStyleSheet(QStringLiteral("color: red; background: transparent;"));
  lbl1_->adjustSize();
  for (QWidget* control :
       std::initializer_list<QWidget*>{lbl2_, lbl3_, lbl4_, wstecz1_, wstecz2_}) {
    control->hide();
  }
  failureMarked_ = true;
}

}  // namespace kestrova::app
