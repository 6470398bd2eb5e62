// The machine's drives and folders as a folder picker shows them: the drive
// folders of the machine (on the computer itself, its drives), and the
// folders in a folder with their names in UTF-8.
#include "platform/machine_folders.h"

#include <algorithm>
#include <filesystem>

#include "platform/case_fold.h"
#include "platform/file_system.h"
#include "platform/machine.h"

namespace kestrova::platform {

namespace fs = std::filesystem;

std::vector<std::string> MachineDrives() {
  std::vector<std::string> drives;
  const Machine machine = Machine::Current();
  for (char letter = 'a'; letter <= 'z'; ++letter) {
    std::error_code ec;
    const fs::path dir = machine.DriveDir(letter);
    if (fs::is_directory(fs::symlink_status(dir, ec))) {
      // For 'd' this is 'd' - 'a' + 'A' = 'D', so the folder drive_d is listed as "D:\".
      drives.push_back(std::string(1, static_cast<char>(letter - 'a' + 'A')) + ":\\");
    }
  }
  return drives;
}

std::vector<std::string> SubfolderNames(std::string_view windowsPath) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(HostPath(windowsPath), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code statusError;
    // symlink_status: a link is not a folder of this machine, wherever it points.
    if (fs::is_directory(it->symlink_status(statusError))) {
      names.push_back(PathText(it->path().filename()));
    }
  }
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return FoldCase(a) < FoldCase(b); });
  return names;
}

}  // namespace kestrova::platform
