// The installation without the wizard's window ("/Repair"): the choices the
// wizard would hold after one press of "instaluj >>>" with the advanced
// pages passed, the group list and the download progress kept in memory, and nothing
// drawn. The update notice is shown at the finish by whoever can show it.
#pragma once

#include <functional>

#include "app/installation_steps.h"
#include "app/installation_view.h"
#include "logs/install_log.h"
#include "net/download_progress.h"
#include "net/group_choices.h"

namespace kestrova::app {

/// The connection the wizard offers when its pages are passed: an earlier
/// installation's stored proxy ("PE" = "1": "PA" and "PP"), replaced by the
/// system's proxy when that is enabled; no proxy otherwise.
void OfferStoredConnection(install::InstallationChoices& choices, logs::InstallLog* log);

class UnattendedView : public InstallationView {
 public:
  /// SHOW_NOTICE shows the update notice at the finish (may be empty).
  /// LOG gets the line of a stored connection value that cannot be read.
  UnattendedView(InstallationSteps& steps, std::function<void()> showNotice, logs::InstallLog* log);

  install::InstallationChoices Choices() const override { return choices_; }
  bool Advanced() const override { return false; }
  net::DownloadProgress& Progress() override { return progress_; }
  void OfferGroups(const net::OfferedGroups& offered) override;
  void TickAllGroups() override;
  net::GroupChoices ChosenGroups() const override { return groups_; }
  void InstallationBegins() override {}
  void ServiceWaitBegins() override {}
  void ServiceWaitTick() override {}
  void ServiceWaitEnds() override {}
  void ProgramsNotEnded(const std::string& message) override;
  void FilesBegin() override {}
  void InstallationStopped(const std::string& reason) override;
  void GroupListFailed() override {}
  void ShowGroupChoice() override {}
  void InstallationEnds() override {}
  void DownloadBegins() override {}
  void DownloadEnded() override {}
  void ShowFinish(const MissingParts& missing) override;

  /// A running program could not be ended, so nothing was installed.
  bool ProgramsStillRunning() const { return programsStillRunning_; }

 private:
  install::InstallationChoices choices_;
  net::MemoryDownloadProgress progress_;
  net::GroupChoices groups_;
  std::function<void()> showNotice_;
  bool programsStillRunning_ = false;
};

}  // namespace kestrova::app
