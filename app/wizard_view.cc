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
#include <algorithm>

#include "app/install_folder.h"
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

/// The finish page's first line when something did not arrive.
constexpr const char* kIncompleteHeading = "Instalacja nie została ukończona w całości.";
/// The warning colour of that line and of the line naming what is missing.
constexpr const char* kWarningStyle = "color: #ffd84d; background: transparent;";
/// A red that keeps 5:1 against the dark blue behind the first line.
constexpr const char* kFailureStyle = "color: #ff5c5c; background: transparent;";
/// The "run" line while there is no program to start.
constexpr const char* kRunDisabledStyle = "color: #b8c4d8; background: transparent;";

// The finish page's first lines as they stand on the page.
constexpr int kThanksTop = 190;
constexpr int kMissingTop = 212;
constexpr int kMissingWidth = 490;
constexpr int kRunTop = 242;
/// The run box stays above the diagnostic buttons of the bottom row.
constexpr int kRunLowest = 250;

bool NamesMainProgram(const std::vector<std::string>& files) {
  return std::any_of(files.begin(), files.end(), [](const std::string& name) {
    return QString::fromUtf8(name.c_str())
               .compare(QStringLiteral("Kestro.exe"), Qt::CaseInsensitive) == 0;
  });
}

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
  choices.katalogExe = InstallFolderWithBackslash(Utf8(katalogExe_->text()));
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

void TForm1::ShowGroupChoice() {
  ShowLists(listaInwestycji_);
  // The keyboard starts on the first row, marked as the focused one.
  if (listaInwestycji_->topLevelItemCount() > 0 && !listaInwestycji_->currentItem()) {
    listaInwestycji_->setCurrentItem(listaInwestycji_->topLevelItem(0));
  }
}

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
  // Groups are named as the data page showed them.
  MissingParts shown = missing;
  for (std::string& group : shown.groups) group = groups_->Caption(group);
  for (std::string& part : shown.earlier) part = groups_->Caption(part);
  const std::string text = MissingPartsText(shown);
  if (!text.empty() && !failureMarked_) {
    lbl1_->setText(Text(kIncompleteHeading));
    lbl1_->setStyleSheet(QString::fromLatin1(kWarningStyle));
    lbl1_->adjustSize();
  }
  LayOutMissingLine(text);
  if (NamesMainProgram(missing.programFiles)) {
    // There is no program to start.
    cbRun_->setChecked(false);
    cbRun_->setEnabled(false);
    Control("lblRun")->setStyleSheet(QString::fromLatin1(kRunDisabledStyle));
  }
  if (state_.RepairMode) {
    cbRun_->setChecked(false);
    if (notice_) notice_->ShowModal();
    CloseWizard();
  }
}

void TForm1::LayOutMissingLine(const std::string& text) {
  lblBraki_->setText(Text(text));
  lblBraki_->setVisible(!text.empty());
  if (text.empty()) return;
  lblBraki_->setStyleSheet(QString::fromLatin1(kWarningStyle));
  // The line wraps; when it needs more room than there is under the thanks,
  // it takes the thanks' place. The run box follows below it.
  int height = lblBraki_->heightForWidth(kMissingWidth);
  int top = kMissingTop;
  if (top + height + 4 > kRunLowest && !lbl4_->isHidden()) {
    lbl4_->hide();
    top = kThanksTop;
  }
  height = std::min(height, kRunLowest - 4 - top);
  lblBraki_->setGeometry(102, top, kMissingWidth, height);
  const int runTop = std::clamp(top + height + 4, kRunTop, kRunLowest);
  QWidget* lblRun = Control("lblRun");
  cbRun_->move(cbRun_->x(), runTop);
  lblRun->move(lblRun->x(), runTop);
}

void TForm1::MarkFailure() {
  lbl1_->setText(Text(base::ExpandLineBreaks("Instalacja zakończona niepowodzeniem")));
  lbl1_->setStyleSheet(QString::fromLatin1(kFailureStyle));
  lbl1_->adjustSize();
  for (QWidget* control :
       std::initializer_list<QWidget*>{lbl2_, lbl3_, lbl4_, wstecz1_, wstecz2_}) {
    control->hide();
  }
  failureMarked_ = true;
}

}  // namespace kestrova::app
