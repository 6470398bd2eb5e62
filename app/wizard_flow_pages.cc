// The wizard's pages 1 to 3 and 5: the buttons that move between them, the
// tick boxes, the folder picker, the proxy box and the group list.
#include <exception>
#include <string>

#include "app/install_folder.h"
#include "app/wizard_flow.h"
#include "base/messages.h"
#include "install/installation_settings.h"
#include "install/registry_settings.h"
#include "net/system_proxy.h"
#include "platform/facilities.h"
#include "platform/user_interaction.h"

namespace kestrova::app {

void WizardFlow::InstallButonClick() {
  model_.SetText("KatalogEXE", steps_.ProgramFilesDir() + "\\Norvik\\Kestrova\\");
  Render();
  if (state_.RepairMode) {
    state_.AgreementAccepted = true;
  } else {
    state_.AgreementAccepted = false;
    state_.AgreementAccepted = surface_.ShowAgreement();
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
  if (!state_.RepairMode) surface_.RepaintNow("");
  surface_.LetMessagesRun();
  model_.OfferDirectoryPage();
  Render();
  if (!advanced) Dalej1Click();
}

void WizardFlow::ExitButtonClick() { CloseWizard(); }

void WizardFlow::wstecz1Click() {
  model_.BackToStart();
  Render();
}

void WizardFlow::Dalej1Click() {
  // The directory as typed: completed with its final "\", and refused
  // (staying on this page) when it cannot be an installation directory.
  const std::string folder = InstallFolderWithBackslash(model_.Text("KatalogEXE"));
  const bool advanced = model_.Ticked("cbAdv");
  std::optional<std::string> problem;
  if (advanced) {
    problem = InstallFolderProblem(folder, surface_.MachineDrives());
  }
  if (problem) {
    platform::Os().user->ShowMessage(platform::MessageKind::Error, "Instalator", *problem);
    surface_.Focus("KatalogEXE", false);
    return;
  }
  model_.SetText("KatalogEXE", folder);
  bool failed = false;
  try {
    model_.LeaveDirectoryPage(advanced);
    // A proxy stored by an earlier installation is offered again, also when
    // the connection page is passed without being shown.
    if (install::CzytajUstawienie(install::kProductKey, "PE", &run_.log) == "1") {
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

void WizardFlow::wstecz2Click() {
  model_.BackToDirectoryPage();
  Render();
}

void WizardFlow::Label1Click() {
  model_.SetTicked("cbAdv", !model_.Ticked("cbAdv"));
  Render();
}

void WizardFlow::lblRunClick() {
  if (model_.Enabled("cbRun")) model_.SetTicked("cbRun", !model_.Ticked("cbRun"));
  Render();
}

void WizardFlow::Image3Click() {
  const std::optional<std::string> picked = surface_.PickFolder(model_.Text("KatalogEXE"));
  if (!picked) return;
  model_.SetText("KatalogEXE", InstallDirForPickedFolder(*picked));
  Render();
}

void WizardFlow::cbProxyClick() {
  std::optional<std::pair<std::string, std::string>> system;
  if (model_.Ticked("cbProxy")) {
    net::SystemProxy proxy = net::ProxySystemu();
    if (proxy.enabled) system.emplace(proxy.host, std::to_string(proxy.port));
  }
  model_.ProxyBoxChanged(system);
  Render();
}

void WizardFlow::ListaInwestycjiClick() { surface_.ToggleCurrentGroup(); }

void WizardFlow::ListaInwestycjiColumnClick() { Zaznaczwszystko1Click(); }

void WizardFlow::Zaznaczwszystko1Click() { surface_.TickAllGroups(); }

void WizardFlow::Odznaczwszystko1Click() { surface_.UntickAllGroups(); }

}  // namespace kestrova::app
