#include "app/unattended_view.h"

#include "install/registry_settings.h"
#include "net/system_proxy.h"
#include "platform/facilities.h"
#include "platform/user_interaction.h"

namespace kestrova::app {

void OfferStoredConnection(install::InstallationChoices& choices, logs::InstallLog* log) {
  if (install::CzytajUstawienie(install::kProductKey, "PE", log) != "1") return;
  choices.cbProxy = true;
  choices.edtProxy = install::CzytajUstawienie(install::kProductKey, "PA", log);
  choices.edtPort = install::CzytajUstawienie(install::kProductKey, "PP", log);
  const net::SystemProxy system = net::ProxySystemu();
  if (system.enabled) {
    choices.edtProxy = system.host;
    choices.edtPort = std::to_string(system.port);
  }
}

UnattendedView::UnattendedView(InstallationSteps& steps, std::function<void()> showNotice,
                               logs::InstallLog* log)
    : showNotice_(std::move(showNotice)) {
  choices_.katalogExe = steps.ProgramFilesDir() + "\\Norvik\\Kestrova\\";
  OfferStoredConnection(choices_, log);
}

void UnattendedView::OfferGroups(const net::OfferedGroups& offered) {
  groups_.clear();
  for (const net::OfferedGroup& group : offered) groups_.push_back({group.name, false});
}

// Ticks the groups held at this moment, so it has to follow OfferGroups, which refills the list
// unticked.
void UnattendedView::TickAllGroups() {
  for (net::GroupChoice& group : groups_) group.ticked = true;
}

void UnattendedView::ProgramsNotEnded(const std::string& message) {
  programsStillRunning_ = true;
  platform::Os().user->ShowMessage(platform::MessageKind::Error, "Instalator", message);
}

void UnattendedView::InstallationStopped(const std::string& reason) {
  if (!reason.empty()) {
    platform::Os().user->ShowMessage(platform::MessageKind::Error, "Instalator", reason);
  }
}

void UnattendedView::ShowFinish(const MissingParts&) {
  if (showNotice_) showNotice_();
}

}  // namespace kestrova::app
