/*
 * Holds one set of choices and one status list for the whole process, each built on first use.
 */
#include "install/installation_choices.h"

namespace kestrova::install {

InstallationChoices& TheInstallationChoices() {
  static InstallationChoices choices;
  return choices;
}

StatusList& TheStatusList() {
  static StatusList list;
  return list;
}

void AppendStatus(const std::string& line) { TheStatusList().Append(line); }

}  // namespace kestrova::install
