// One installation run's record: the settings it runs with, the choices the
// wizard's pages (or a repair) made, the locations `UtworzKatalogi` set, the
// status list and what the run set aside and put back. The program owns one
// and passes it to the steps that read or fill it, so the order in which
// they depend on each other shows in their calls. Main thread only.
#pragma once

#include "install/install_layout.h"
#include "install/installation_choices.h"
#include "install/installation_settings.h"
#include "install/set_aside.h"

namespace kestrova::install {

struct InstallRun {
  InstallationSettings settings;
  InstallationChoices choices;
  /// Empty until UtworzKatalogi has run.
  InstallLocations locations;
  StatusList status;
  SetAsideRun setAside;
};

}  // namespace kestrova::install
