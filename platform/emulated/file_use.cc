/*
 * Tells which regular files are held open by taking a snapshot of the descriptors listed under
 * /proc. Now collects device and inode pairs, and Holds looks a path up by the same pair, so a
 * file is recognised under another hard link too. A file opened after the snapshot is not in it.
 * LastWriteTime stands apart and reads the modification time of a regular file.
 */
#include "platform/file_use.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

#include "platform/machine.h"

namespace kestrova::platform {
namespace {

bool AllDigits(const char* name) {
  if (!*name) return false;
  for (; *name; ++name) {
    if (*name < '0' || *name > '9') return false;
  }
  return true;
}

}  // namespace

std::optional<std::chrono::system_clock::time_point> LastWriteTime(std::string_view windowsPath) {
  struct stat st {};
  if (lstat(HostPath(windowsPath).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const auto since =
      std::chrono::seconds(st.st_mtim.tv_sec) + std::chrono::nanoseconds(st.st_mtim.tv_nsec);
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
}

FilesInUse FilesInUse::Now() {
  FilesInUse open;
  DIR* processes = opendir("/proc");
  // Without /proc the set stays empty, and Holds then answers false for every path.
  if (!processes) return open;
  while (dirent* process = readdir(processes)) {
    if (!AllDigits(process->d_name)) continue;
    const std::string folder = std::string("/proc/") + process->d_name + "/fd";
    DIR* descriptors = opendir(folder.c_str());
    if (!descriptors) continue;  // ended meanwhile, or another user's
    while (dirent* descriptor = readdir(descriptors)) {
      if (!AllDigits(descriptor->d_name)) continue;
      struct stat st {};
      // Through the descriptor's link: the file it holds.
      if (stat((folder + "/" + descriptor->d_name).c_str(), &st) != 0) continue;
      if (S_ISREG(st.st_mode)) open.files_.insert({st.st_dev, st.st_ino});
    }
    closedir(descriptors);
  }
  closedir(processes);
  return open;
}

bool FilesInUse::Holds(std::string_view windowsPath) const {
  struct stat st {};
  // A link is not followed, so its own inode is looked up, not its target's.
  if (lstat(HostPath(windowsPath).c_str(), &st) != 0) return false;
  return files_.count({st.st_dev, st.st_ino}) != 0;
}

}  // namespace kestrova::platform
