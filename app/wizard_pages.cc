// The wizard's pages 1 to 3 and 5: the buttons that move between them, the
// tick boxes, the folder picker, the proxy box and the group list.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <exception>

#include "app/agreement_dialog.h"
#include "app/folder_picker.h"
#include "app/install_folder.h"
#include "app/qt_download_progress.h"
#include "app/qt_group_list.h"
#include "app/qt_text.h"
#include "app/wizard.h"
#include "base/messages.h"
#include "install/installation_settings.h"
#include "install/registry_settings.h"
#include "net/download_progress.h"
#include "net/system_proxy.h"
#include "platform/facilities.h"
#include "platform/machine_folders.h"
#include "platform/user_interaction.h"

namespace kestrova::app {

StartupOutcome TForm1::FormCreate(const std::vector<std::string>& arguments) {
  StartupOutcome outcome =
      RunStartupPass(arguments, state_, steps_, run_.install.settings, &run_.log);
  downloads_->SetSilent(state_.RepairMode);
  if (outcome.startInstallation) {
    InstallButonClick();
    tHide_->start();
  }
  return outcome;
}

void TForm1::InstallButonClick() {
  katalogExe_->setText(Text(steps_.ProgramFilesDir() + "\\Norvik\\Kestrova\\"));
  if (state_.RepairMode) {
    state_.AgreementAccepted = true;
  } else {
    state_.AgreementAccepted = false;
    if (agreement_) agreement_->ShowModal();
    if (!state_.AgreementAccepted) {
      platform::Os().user->ShowMessage(
          platform::MessageKind::Error, "Instalator",
          base::ExpandLineBreaks("Nie zaakceptowałe(a)ś umowy licencyjnej,\\ninstalacja nie może "
                                 "być kontynuowana..."));
      return;
    }
  }
  label1_->hide();
  cbAdv_->hide();
  const bool advanced = cbAdv_->isChecked();
  if (advanced) MoveGroup(directoryGroup_, -kDirectoryDistance);
  installButon_->setEnabled(false);
  if (!state_.RepairMode) Repaint();
  LetMessagesRun();
  installButon_->hide();
  ToSlot(dalej1_);
  dalej1_->setEnabled(true);
  dalej1_->show();
  BackToSlotTop(wstecz1_);
  wstecz1_->show();
  wstecz1_->setEnabled(true);
  if (!advanced) Dalej1Click();
}

void TForm1::ExitButtonClick() { CloseWizard(); }

void TForm1::wstecz1Click() {
  label1_->show();
  cbAdv_->show();
  MoveGroup(directoryGroup_, kDirectoryDistance);
  installButon_->setEnabled(true);
  installButon_->show();
  dalej1_->setEnabled(false);
  dalej1_->hide();
  wstecz1_->hide();
  wstecz1_->setEnabled(false);
}

void TForm1::Dalej1Click() {
  // The directory as typed: completed with its final "\", and refused
  // (staying on this page) when it cannot be an installation directory.
  const std::string folder = InstallFolderWithBackslash(katalogExe_->text().toUtf8().toStdString());
  std::optional<std::string> problem;
  if (cbAdv_->isChecked()) {
    problem =
        InstallFolderProblem(folder, machineDrives ? machineDrives() : platform::MachineDrives());
  }
  if (problem) {
    platform::Os().user->ShowMessage(platform::MessageKind::Error, "Instalator", *problem);
    katalogExe_->setFocus(Qt::OtherFocusReason);
    return;
  }
  katalogExe_->setText(Text(folder));
  bool failed = false;
  try {
    dalej1_->setEnabled(false);
    if (cbAdv_->isChecked()) {
      MoveGroup(directoryGroup_, kDirectoryDistance);
      MoveGroup(connectionGroup_, -kConnectionDistance);
    }
    // A proxy stored by an earlier installation is offered again, also when
    // the connection page is passed without being shown.
    if (install::CzytajUstawienie(install::kProductKey, "PE", &run_.log) == "1") {
      edtProxy_->setText(Text(install::CzytajUstawienie(install::kProductKey, "PA", &run_.log)));
      edtPort_->setText(Text(install::CzytajUstawienie(install::kProductKey, "PP", &run_.log)));
      cbProxy_->setChecked(true);
      edtProxy_->setEnabled(true);
      edtPort_->setEnabled(true);
    }
  } catch (const std::exception&) {
    failed = true;
  }
  dalej1_->hide();
  ToSlot(dalej2_);
  dalej2_->setEnabled(true);
  dalej2_->show();
  wstecz1_->hide();
  BackToSlotTop(wstecz2_);
  wstecz2_->show();
  wstecz2_->setEnabled(true);
  if (!cbAdv_->isChecked()) Dalej2Click();
  if (failed) CloseWizard();
}

void TForm1::wstecz2Click() {
  MoveGroup(directoryGroup_, -kDirectoryDistance);
  MoveGroup(connectionGroup_, kConnectionDistance);
  dalej1_->show();
  dalej1_->setEnabled(true);
  dalej2_->setEnabled(false);
  dalej2_->hide();
  wstecz1_->show();
  wstecz2_->hide();
  wstecz2_->setEnabled(false);
}

void TForm1::Label1Click() { cbAdv_->setChecked(!cbAdv_->isChecked()); }

void TForm1::lblRunClick() {
  if (cbRun_->isEnabled()) cbRun_->setChecked(!cbRun_->isChecked());
}

void TForm1::Image3Click() {
  std::optional<std::string> picked;
  if (pickFolder) {
    picked = pickFolder();
  } else {
    FolderPicker picker(katalogExe_->text().toUtf8().toStdString(), this);
    picked = picker.Choose();
  }
  if (!picked) return;
  katalogExe_->setText(Text(InstallDirForPickedFolder(*picked)));
}

void TForm1::cbProxyClick() {
  if (cbProxy_->isChecked()) {
    for (QLineEdit* edit : {edtProxy_, edtPort_}) {
      edit->setEnabled(true);
      edit->setStyleSheet(QString::fromLatin1(kEditEnabled));
    }
    net::SystemProxy system = net::ProxySystemu();
    if (system.enabled) {
      edtProxy_->setText(Text(system.host));
      edtPort_->setText(QString::number(system.port));
    }
  } else {
    for (QLineEdit* edit : {edtProxy_, edtPort_}) {
      edit->clear();
      edit->setEnabled(false);
      edit->setStyleSheet(QString::fromLatin1(kEditDisabled));
    }
  }
}

void TForm1::ListaInwestycjiClick() { groups_->ToggleCurrent(); }

void TForm1::ListaInwestycjiColumnClick() { Zaznaczwszystko1Click(); }

void TForm1::Zaznaczwszystko1Click() { groups_->TickAll(); }

void TForm1::Odznaczwszystko1Click() { groups_->UntickAll(); }

}  // namespace kestrova::app
