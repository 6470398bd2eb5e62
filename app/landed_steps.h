// The real installation steps behind the wizard: the routines of the
// install, db and net folders on the machine the program works on, with the
// run's record (its settings, run flags, choices, locations, settings.db
// connection and cookies) and the downloader worker.
#pragma once

#include <memory>

#include "app/installation_steps.h"
#include "app/run_context.h"

namespace kestrova::net {
class DownloadProgress;
class TPobieracz;
struct WizardContext;
}  // namespace kestrova::net

namespace kestrova::platform {
class MainThread;
}

namespace kestrova::app {

class LandedInstallationSteps : public InstallationSteps {
 public:
  /// MAIN_THREAD carries the downloader's window steps and log lines; RUN
  /// is the run the steps work for.
  LandedInstallationSteps(platform::MainThread& mainThread, RunContext& run);
  ~LandedInstallationSteps() override;

  void Choose(const install::InstallationChoices& choices) override;
  void Deinstall(bool full) override;
  int StanUslugi(const std::string& displayName) override;
  void UruchomUsluge(const std::string& name) override;
  std::string ProgramFilesDir() override;
  std::string DataDir() override;
  bool UtworzKatalogi() override;
  bool UsunStarePliki() override;
  void ZapiszPortfele() override;
  void ZapiszPlikiZasobow() override;
  void TworzWpisy() override;
  void RejestrujRozszerzenie() override;
  void PrzygotujBaze() override;
  void PobierzListePlikow() override;
  void SprawdzPliki(bool fetchNow, std::vector<std::string>& components) override;
  bool PobierzLstInw(std::optional<net::OfferedGroups>& offered) override;
  void StartDownload(const net::GroupChoices& choices, net::DownloadProgress& progress,
                     const std::function<void()>& onEnd) override;
  void CopyLinkedDates() override;
  void StartUpdaterService() override;
  MissingParts NotArrived() override;
  void FinishEarlierSetAside() override;
  bool SetAsideEarlierVersion() override;
  void PutBackMissingProgramFiles() override;
  void PutBackMissingGroups() override;
  install::RestoredParts RestoredEarlierParts() override;

 private:
  /// The data routines' view of the wizard, as the choices stand now.
  net::WizardContext Context();

  platform::MainThread& mainThread_;
  RunContext& run_;
  /// Where the download shows its progress: handed over when it starts,
  /// and kept from a repair, which shows none.
  net::DownloadProgress* progress_ = nullptr;
  std::unique_ptr<net::TPobieracz> worker_;
  bool downloadStarted_ = false;
  /// The user's choices the download was started with.
  net::GroupChoices chosen_;
};

}  // namespace kestrova::app
