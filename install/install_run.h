// One installation run's record: the settings it runs with, its run flags
// (repair mode among them), the choices the
// wizard's pages (or a repair) made, the locations `UtworzKatalogi` set, the
// status list and what the run set aside and put back. The program owns one
// and passes it to the steps that read or fill it, so the order in which
// they depend on each other shows in their calls. Main thread only.
#pragma once

#include "install/install_layout.h"
#include "install/installation_choices.h"
#include "install/installation_settings.h"
#include "install/run_state.h"
#include "install/set_aside.h"

namespace kestrova::install {

struct InstallRun {
  InstallationSettings settings;
  /// How the run was started and how far it got: the one place that says
  /// whether it is a repair.
  RunState state;
  InstallationChoices choices;
  /// Empty until UtworzKatalogi has run.
  InstallLocations locations;
  StatusList status;
  SetAsideRun setAside;
};

}  // namespace kestrova::install
