// The wizard's pages 1 to 3 and 5: the buttons that move between them, the
// tick boxes, the folder picker, the proxy box and the group list.
#include <QWidget>
#include <exception>
#include <string>

#include "app/agreement_dialog.h"
#include "app/folder_picker.h"
#include "app/install_folder.h"
#include "app/qt_download_progress.h"
#include "app/qt_group_list.h"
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

// Silent mode is set on the download list before InstallButonClick, because that call can run on
// through the later pages and into the driver before it returns; tHide_ starts only afterwards.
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

// Each press puts the default directory back into KatalogEXE, so a directory typed before going
// back to the start page is lost.
void TForm1::InstallButonClick() {
  model_.SetText("KatalogEXE", steps_.ProgramFilesDir() + "\\Norvik\\Kestrova\\");
  Render();
  if (state_.RepairMode) {
    state_.AgreementAccepted = true;
  } else {
    // The flag is cleared first so that an earlier acceptance does not count again. It also stays
    // false when there is no agreement dialog, and the installation is then refused like a
    // rejected agreement.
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
  const bool advanced = model_.Ticked("cbAdv");
  model_.LeaveStart(advanced);
  Render();
  if (!state_.RepairMode) Repaint();
  // Waiting input is handled here as well as paints. The model's new state has been rendered by
  // now, so clicks that were queued meet the disabled button.
  LetMessagesRun();
  model_.OfferDirectoryPage();
  Render();
  // Without the advanced choice the directory page is not waited on: its "dalej >>>" is pressed
  // from here, and Dalej1Click goes on to Dalej2Click in the same way.
  if (!advanced) Dalej1Click();
}

void TForm1::ExitButtonClick() { CloseWizard(); }

void TForm1::wstecz1Click() {
  model_.BackToStart();
  Render();
}

void TForm1::Dalej1Click() {
  // The directory as typed: completed with its final "\", and refused
  // (staying on this page) when it cannot be an installation directory.
  const std::string folder = InstallFolderWithBackslash(model_.Text("KatalogEXE"));
  const bool advanced = model_.Ticked("cbAdv");
  std::optional<std::string> problem;
  // Only an advanced run has the folder checked; otherwise it is the default that
  // InstallButonClick set. A machineDrives hook, when set, replaces the machine's own drives.
  if (advanced) {
    problem =
        InstallFolderProblem(folder, machineDrives ? machineDrives() : platform::MachineDrives());
  }
  if (problem) {
    platform::Os().user->ShowMessage(platform::MessageKind::Error, "Instalator", *problem);
    // Returning before any model change keeps the page as it was, with the focus back in the box
    // to be corrected.
    Widget("KatalogEXE")->setFocus(Qt::OtherFocusReason);
    return;
  }
  model_.SetText("KatalogEXE", folder);
  bool failed = false;
  try {
    model_.LeaveDirectoryPage(advanced);
    // A proxy stored by an earlier installation is offered again, also when
    // the connection page is passed without being shown.
    if (install::CzytajUstawienie(install::kProductKey, "PE", &run_.log) == "1") {
      // Remembered before OfferStoredProxy so that the press is imitated only for a box that was
      // unticked. On a second pass with the box still ticked, the system's proxy is not looked up
      // again.
      const bool wasTicked = model_.Ticked("cbProxy");
      model_.OfferStoredProxy(install::CzytajUstawienie(install::kProductKey, "PA", &run_.log),
                              install::CzytajUstawienie(install::kProductKey, "PP", &run_.log));
      // The box ticked here is ticked as by a press.
      if (!wasTicked) cbProxyClick();
    }
  } catch (const std::exception&) {
    failed = true;
  }
  model_.OfferConnectionPage();
  Render();
  if (!advanced) Dalej2Click();
  if (failed) CloseWizard();
}

void TForm1::wstecz2Click() {
  model_.BackToDirectoryPage();
  Render();
}

void TForm1::Label1Click() {
  model_.SetTicked("cbAdv", !model_.Ticked("cbAdv"));
  Render();
}

void TForm1::lblRunClick() {
  // The label must not tick a box that is disabled itself, so the press is ignored while cbRun is
  // off.
  if (model_.Enabled("cbRun")) model_.SetTicked("cbRun", !model_.Ticked("cbRun"));
  Render();
}

// A cancelled picker leaves the typed directory alone. A picked folder is not stored as it is:
// InstallDirForPickedFolder turns it into the installation directory first.
void TForm1::Image3Click() {
  std::optional<std::string> picked;
  if (pickFolder) {
    picked = pickFolder();
  } else {
    FolderPicker picker(model_.Text("KatalogEXE"), this);
    picked = picker.Choose();
  }
  if (!picked) return;
  model_.SetText("KatalogEXE", InstallDirForPickedFolder(*picked));
  Render();
}

// The system's proxy is read only when the box is ticked. An empty value reaches the model both
// for an unticked box and for a system without an enabled proxy; the model tells them apart by the
// box's own state.
void TForm1::cbProxyClick() {
  std::optional<std::pair<std::string, std::string>> system;
  if (model_.Ticked("cbProxy")) {
    net::SystemProxy proxy = net::ProxySystemu();
    if (proxy.enabled) system.emplace(proxy.host, std::to_string(proxy.port));
  }
  model_.ProxyBoxChanged(system);
  Render();
}

void TForm1::ListaInwestycjiClick() { groups_->ToggleCurrent(); }

// A press on the header only ticks: pressing it again does not untick the rows.
void TForm1::ListaInwestycjiColumnClick() { Zaznaczwszystko1Click(); }

void TForm1::Zaznaczwszystko1Click() { groups_->TickAll(); }

void TForm1::Odznaczwszystko1Click() { groups_->UntickAll(); }

}  // namespace kestrova::app
