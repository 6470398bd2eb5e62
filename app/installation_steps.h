// The steps of the installation and removal that the setup shell orders:
// the routines of the installation, the data download and the updater
// service, seen from the wizard. The wizard calls them only through this
// interface, so its page flow and the driver's order and failure handling
// are tested with a recording stand-in, and the program plugs in the real
// routines (LandedInstallationSteps).
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "install/installation_choices.h"
#include "install/set_aside.h"
#include "net/download_progress.h"
#include "net/group_choices.h"

namespace kestrova::app {

/// What did not arrive by the end of the download: the earlier version's
/// copies (or nothing) stand in their place.
struct MissingParts {
  std::vector<std::string> groups;
  std::vector<std::string> programFiles;
  /// The parts whose earlier version was put back in their place (their
  /// new version did not arrive, also when the file list could not say so).
  std::vector<std::string> earlier;
  bool Empty() const { return groups.empty() && programFiles.empty() && earlier.empty(); }
};

class InstallationSteps {
 public:
  virtual ~InstallationSteps() = default;
  /// The choices the installation runs with, as the pages hold them when
  /// the installation starts (before UtworzKatalogi).
  virtual void Choose(const install::InstallationChoices& choices) = 0;

  /// Removes the product (FULL) or the earlier version before an installation.
  virtual void Deinstall(bool full) = 0;
  /// The state of the service with that display name, 0 when there is none.
  virtual int StanUslugi(const std::string& displayName) = 0;
  virtual void UruchomUsluge(const std::string& name) = 0;

  /// The program-files directory ("C:\Program Files"), without a closing "\".
  virtual std::string ProgramFilesDir() = 0;
  /// The data directory ("C:\ProgramData\Kestrova\"), ending with "\".
  virtual std::string DataDir() = 0;

  /// Creates the directory tree; false (or a raised error) stops the installation.
  virtual bool UtworzKatalogi() = 0;
  /// False stops the installation.
  virtual bool UsunStarePliki() = 0;
  virtual void ZapiszPortfele() = 0;
  virtual void ZapiszPlikiZasobow() = 0;
  virtual void TworzWpisy() = 0;
  virtual void RejestrujRozszerzenie() = 0;
  virtual void PrzygotujBaze() = 0;
  virtual void PobierzListePlikow() = 0;
  /// Adds to COMPONENTS the names of the component archives still needed.
  virtual void SprawdzPliki(bool fetchNow, std::vector<std::string>& components) = 0;
  /// Synchronises the group list; OFFERED gets the groups for
  /// ListaInwestycji when the list was merged. False when no list with a
  /// valid digest arrived.
  virtual bool PobierzLstInw(std::optional<net::OfferedGroups>& offered) = 0;

  /// The download start sequence: stores the user's CHOICES, adds the group
  /// rows, fetches the components and starts the downloader, which shows
  /// its progress on PROGRESS from here on; ON_END runs on the main thread
  /// when the download is over (at once when no data is downloaded).
  virtual void StartDownload(const net::GroupChoices& choices, net::DownloadProgress& progress,
                             const std::function<void()>& onEnd) = 0;
  virtual void CopyLinkedDates() = 0;
  /// The service part of the end of the download: closes the wizard's
  /// settings database, enters the installation directory and starts or
  /// registers the updater service.
  virtual void StartUpdaterService() = 0;
  /// After the download: the ticked groups whose data did not arrive and
  /// the listed program files not in place.
  virtual MissingParts NotArrived() { return {}; }

  // The earlier version kept while a reinstallation runs. The defaults do
  // nothing, for stand-ins that do not touch the machine.
  /// Before anything of the run: finishes what an earlier run set aside and
  /// could not finish (also called when the installation steps stop).
  virtual void FinishEarlierSetAside() {}
  /// Right before Deinstall(false): moves the earlier version's program
  /// files, settings.db and data.db files into a set-aside folder. False
  /// when that could not be done: nothing of the earlier version may be
  /// removed then.
  virtual bool SetAsideEarlierVersion() { return true; }
  /// After the download start sequence brought the program files in: puts
  /// back every set-aside program file that did not arrive.
  virtual void PutBackMissingProgramFiles() {}
  /// When the download is over, before the updater service starts: puts
  /// back every group whose new data.db was not built and removes the
  /// set-aside folder.
  virtual void PutBackMissingGroups() {}
  /// The parts of the earlier version this run put back (empty when
  /// everything new arrived): for the finish page and the exit code.
  virtual install::RestoredParts RestoredEarlierParts() { return {}; }
};

}  // namespace kestrova::app
