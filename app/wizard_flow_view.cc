// The wizard as the view of the installation driver: pages 4, 6 and 7 as
// the driver reaches them, and the download's progress on them. The buttons
// of those pages hand over to the driver; nothing here runs an installation
// step.
#include <algorithm>

#include "app/install_folder.h"
#include "app/wizard_flow.h"
#include "base/messages.h"
#include "platform/facilities.h"
#include "platform/user_interaction.h"

namespace kestrova::app {

void WizardFlow::Dalej2Click() { driver_.Install(); }

void WizardFlow::Dalej3Click() {
  model_.Enable("Dalej3", false);
  Render();
  driver_.StartDownload();
}

void WizardFlow::KoniecPobierania() { driver_.DownloadEnded(); }

void WizardFlow::Dalej4Click() {
  driver_.Close(model_.Ticked("cbRun"));
  CloseWizard();
}

install::InstallationChoices WizardFlow::Choices() const {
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

bool WizardFlow::Advanced() const { return model_.Ticked("cbAdv"); }

net::DownloadProgress& WizardFlow::Progress() { return downloads_; }

void WizardFlow::OfferGroups(const net::OfferedGroups& offered) {
  offered_ = offered;
  surface_.OfferGroups(offered);
}

void WizardFlow::TickAllGroups() { surface_.TickAllGroups(); }

net::GroupChoices WizardFlow::ChosenGroups() const { return surface_.ChosenGroups(); }

std::string WizardFlow::GroupCaption(const std::string& name) const {
  for (const net::OfferedGroup& group : offered_) {
    if (group.name == name && !group.g3.empty()) return group.g3;
  }
  return name;
}

void WizardFlow::InstallationBegins() {
  model_.InstallationBegins(model_.Ticked("cbAdv"));
  Render();
}

void WizardFlow::ServiceWaitBegins() {
  downloads_.SetProgressPosition(0);
  model_.ServiceWaitBegins();
  Render();
  surface_.RepaintNow("");
}

void WizardFlow::ServiceWaitTick() {
  downloads_.SetProgressMax(1000);
  downloads_.SetProgressPosition(downloads_.position + 10);
  surface_.RepaintNow("Progress");
}

void WizardFlow::ServiceWaitEnds() {
  model_.ServiceWaitEnds();
  Render();
}

void WizardFlow::ProgramsNotEnded(const std::string& message) {
  // "dalej >>>" can be pressed again.
  platform::Os().user->ShowMessage(platform::MessageKind::Error, "Instalator", message);
}

void WizardFlow::FilesBegin() {
  if (!state_.RepairMode) downloads_.SetProgressLabel(base::ExpandLineBreaks("Proszę czekać..."));
  model_.FilesBegin(state_.RepairMode);
  Render();
  if (!state_.RepairMode) surface_.RepaintNow("lblPobieram");
}

void WizardFlow::InstallationStopped(const std::string& reason) {
  // The wizard offers its failure marking and "zamknij" as the way out,
  // with the reason where a step gave one.
  model_.InstallationStopped(reason);
  Render();
  if (state_.RepairMode) CloseWizard();
}

void WizardFlow::GroupListFailed() { MarkFailure(); }

void WizardFlow::ShowGroupChoice() {
  model_.ShowGroupChoice();
  Render();
  // The keyboard starts on the first row, marked as the focused one.
  surface_.FocusFirstGroupRow();
}

void WizardFlow::InstallationEnds() {
  model_.InstallationEnds();
  Render();
  if (!state_.RepairMode) surface_.RepaintNow("lblPobieram");
}

void WizardFlow::DownloadBegins() {
  model_.DownloadBegins();
  Render();
}

void WizardFlow::DownloadEnded() {
  downloads_.SetProgressMax(100);
  downloads_.SetProgressPosition(0);
  surface_.StartTimer("prg");
  surface_.StartTimer("tmrdelay");
}

void WizardFlow::ShowFinish(const MissingParts& missing) {
  surface_.StopTimer("prg");
  surface_.StopTimer("tmrdelay");
  // Groups are named as the data page showed them.
  MissingParts shown = missing;
  for (std::string& group : shown.groups) group = GroupCaption(group);
  for (std::string& part : shown.earlier) part = GroupCaption(part);
  model_.ShowFinish(MissingPartsText(shown), NamesMainProgram(missing.programFiles));
  if (state_.RepairMode) model_.SetTicked("cbRun", false);
  Render();
  if (state_.RepairMode) {
    surface_.ShowUpdateNotice();
    CloseWizard();
  }
}

void WizardFlow::MarkFailure() {
  model_.MarkFailure();
  Render();
}

// The download's progress: the rows and the bar on the surface's list, the
// label and its showing in the model.

void WizardFlow::DownloadView::AddRow(const std::string& caption, const std::string& status) {
  flow_.surface_.Downloads().AddRow(caption, status);
}

bool WizardFlow::DownloadView::AnimateRow(const std::string& caption) {
  return flow_.surface_.Downloads().AnimateRow(caption);
}

void WizardFlow::DownloadView::SetRowStatus(const std::string& caption, const std::string& status) {
  flow_.surface_.Downloads().SetRowStatus(caption, status);
}

void WizardFlow::DownloadView::StartDownloadTimer() {
  flow_.surface_.Downloads().StartDownloadTimer();
}

void WizardFlow::DownloadView::FinishRow(const std::string& caption, bool ok) {
  flow_.surface_.Downloads().FinishRow(caption, ok);
}

void WizardFlow::DownloadView::RepaintRows() { flow_.surface_.Downloads().RepaintRows(); }

void WizardFlow::DownloadView::ShowProgress(bool visible) {
  if (silent && visible) return;
  flow_.model_.Show("lblPobieram", visible);
  flow_.model_.Show("Progress", visible);
  flow_.Render();
}

void WizardFlow::DownloadView::SetProgressLabel(const std::string& text) {
  flow_.model_.SetText("lblPobieram", text);
  flow_.Render();
}

void WizardFlow::DownloadView::SetProgressMax(int32_t newMaximum) {
  maximum = newMaximum;
  position = std::clamp(position, 0, std::max(maximum, 0));
  flow_.surface_.Downloads().SetProgressMax(newMaximum);
}

void WizardFlow::DownloadView::SetProgressPosition(int32_t newPosition) {
  // The bar keeps its position within its range.
  position = std::clamp(newPosition, 0, std::max(maximum, 0));
  flow_.surface_.Downloads().SetProgressPosition(position);
}

}  // namespace kestrova::app
