/*
 * Appends the product's subfolder to the machine-wide application-data folder the shell reports,
 * turning a missing folder or an exception into nullopt.
 */
#include "install/data_directory.h"

#include <exception>

#include "platform/special_folders.h"

namespace kestrova::install {

std::optional<std::string> DataDirectory() {
  try {
    const std::optional<std::string> common =
        platform::ShellFolder(platform::RootKey::LocalMachine, "Common AppData");
    if (!common) return std::nullopt;
    return *common + "\\Kestrova\\";
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace kestrova::install
