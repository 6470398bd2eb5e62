#include "platform/shell_links.h"

#include "platform/win32/pending/pending.h"

namespace kestrova::platform {

bool MachineShellLinks::Save(const ShellLink&, const std::string&) {
  win32::NotInWindowsBuild("The shell links");
}

}  // namespace kestrova::platform
