#include "platform/shell_links.h"

#include <filesystem>
#include <system_error>

#include "platform/machine.h"
#include "platform/replace_file.h"

namespace kestrova::platform {

bool MachineShellLinks::Save(const ShellLink& link, const std::string& file) {
  std::filesystem::path host = HostPath(file);
  std::error_code error;
  // As the shell, a link is saved only into a folder that exists.
  if (!std::filesystem::is_directory(host.parent_path(), error)) return false;
  return ReplaceFileWith(host, ShellLinkBytes(link), error);
}

}  // namespace kestrova::platform
