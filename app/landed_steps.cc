#include "app/landed_steps.h"

#include <optional>

#include "logs/install_log.h"
#include "platform/facilities.h"
#include "platform/registry.h"
#include "platform/special_folders.h"

namespace kestrova::app {

namespace pf = kestrova::platform;

namespace {

constexpr const char* kCurrentVersionKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";

// A step whose routine is not part of this build: it says so in the install
// log and counts as failed where a result is asked for.
void Missing(const char* step) { logs::DopiszLog(std::string("Brak kroku instalacji: ") + step); }

}  // namespace

std::string LandedInstallationSteps::ProgramFilesDir() {
  try {
    std::optional<std::string> dir =
        pf::ReadString(*pf::Os().registry, pf::RootKey::LocalMachine, kCurrentVersionKey,
                      "ProgramFilesDir");
    if (dir && !dir->empty()) return *dir;
  } catch (const std::exception&) {
  }
  return "C:\\Program Files";
}

std::string LandedInstallationSteps::DataDir() {
  try {
    if (std::optional<std::string> common = pf::ShellFolder(pf::RootKey::LocalMachine, "Common AppData")) {
      return *common + "\\Kestrova\\";
    }
  } catch (const std::exception&) {
  }
  return "C:\\ProgramData\\Kestrova\\";
}

void LandedInstallationSteps::Deinstall(bool) { Missing("Deinstall"); }
int LandedInstallationSteps::StanUslugi(const std::string&) { Missing("StanUslugi"); return 0; }
void LandedInstallationSteps::UruchomUsluge(const std::string&) { Missing("UruchomUsluge"); }
bool LandedInstallationSteps::UtworzKatalogi() { Missing("UtworzKatalogi"); return false; }
bool LandedInstallationSteps::UsunStarePliki() { Missing("UsunStarePliki"); return false; }
void LandedInstallationSteps::ZapiszPortfele() { Missing("ZapiszPortfele"); }
void LandedInstallationSteps::ZapiszPlikiZasobow() { Missing("ZapiszPlikiZasobow"); }
void LandedInstallationSteps::TworzWpisy() { Missing("TworzWpisy"); }
void LandedInstallationSteps::RejestrujRozszerzenie() { Missing("RejestrujRozszerzenie"); }
void LandedInstallationSteps::PrzygotujBaze() { Missing("PrzygotujBaze"); }
void LandedInstallationSteps::PobierzListePlikow() { Missing("PobierzListePlikow"); }
void LandedInstallationSteps::SprawdzPliki(bool, std::vector<std::string>&) { Missing("SprawdzPliki"); }
bool LandedInstallationSteps::PobierzLstInw() { Missing("PobierzLstInw"); return false; }
void LandedInstallationSteps::StartDownload(const std::function<void()>& onEnd) {
  Missing("StartDownload");
  onEnd();
}
void LandedInstallationSteps::CopyLinkedDates() { Missing("CopyLinkedDates"); }
void LandedInstallationSteps::StartUpdaterService() { Missing("StartUpdaterService"); }

}  // namespace kestrova::app
