// The real installation steps behind the wizard: the routines of the
// install, db and net folders, on the machine the program works on.
#pragma once

#include "app/installation_steps.h"

namespace kestrova::net {
class DownloadWindow;
}

namespace kestrova::app {

class LandedInstallationSteps : public InstallationSteps {
 public:
  explicit LandedInstallationSteps(net::DownloadWindow* window = nullptr) : window_(window) {}
  void SetWindow(net::DownloadWindow* window) { window_ = window; }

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
  bool PobierzLstInw() override;
  void StartDownload(const std::function<void()>& onEnd) override;
  void CopyLinkedDates() override;
  void StartUpdaterService() override;

 private:
  net::DownloadWindow* window_;
};

}  // namespace kestrova::app
