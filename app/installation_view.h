// What the installation driver shows while it runs: the pages of the
// wizard, or nothing at all in an unattended run. The driver tells the view
// where it stands; the view never runs a step itself. The user's choices
// come from the view as they stand when the installation starts.
#pragma once

#include <string>

#include "app/installation_steps.h"
#include "install/installation_choices.h"
#include "net/group_choices.h"

namespace kestrova::net {
class DownloadProgress;
}

namespace kestrova::app {

class InstallationView {
 public:
  virtual ~InstallationView() = default;

  /// The shortcuts, the installation directory and the connection as the
  /// pages hold them.
  virtual install::InstallationChoices Choices() const = 0;
  /// "Instalacja zaawansowana": the data page is shown before the download.
  virtual bool Advanced() const = 0;
  /// Where the download shows its rows, label and bar.
  virtual net::DownloadProgress& Progress() = 0;
  /// The group list ListaInwestycji becomes OFFERED, every row unticked.
  virtual void OfferGroups(const net::OfferedGroups& offered) = 0;
  /// Every group of the list ticked.
  virtual void TickAllGroups() = 0;
  /// The group list with the user's ticks as they stand now.
  virtual net::GroupChoices ChosenGroups() const = 0;

  /// Page 4 begins: the back button and the connection page go away.
  virtual void InstallationBegins() = 0;
  /// The wait for the updater service: label and bar at 0, one tick per
  /// 10 ms pass, then both hidden again.
  virtual void ServiceWaitBegins() = 0;
  virtual void ServiceWaitTick() = 0;
  virtual void ServiceWaitEnds() = 0;
  /// A running program could not be ended: MESSAGE is the platform's, and
  /// "dalej >>>" can be pressed again.
  virtual void ProgramsNotEnded(const std::string& message) = 0;
  /// The files are being laid out ("Proszę czekać...").
  virtual void FilesBegin() = 0;
  /// Laying out the files failed: the installation stops here. REASON says
  /// why when a step said (empty otherwise).
  virtual void InstallationStopped(const std::string& reason) = 0;
  /// The group list could not be fetched (after the connection-problem box).
  virtual void GroupListFailed() = 0;
  /// The data page: the group list is placed on the window.
  virtual void ShowGroupChoice() = 0;
  /// The installation's end: "dalej >>>" of the data page is offered.
  virtual void InstallationEnds() = 0;
  /// The download page: the download list, the progress label and bar.
  virtual void DownloadBegins() = 0;
  /// The download is over: "Weryfikacja instalacji" and the finish delay.
  virtual void DownloadEnded() = 0;
  /// The finish page, naming what did not arrive; the last thing an
  /// installation shows (an unattended run ends after it).
  virtual void ShowFinish(const MissingParts& missing) = 0;
};

}  // namespace kestrova::app
