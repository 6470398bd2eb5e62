// How a file of the machine is used: when it was last written, and whether
// a program holds it open. On Windows a file open without delete sharing
// cannot be deleted; here a deleted open file would vanish under its
// writer, so a caller that must not take a file in use asks first.
#pragma once

#include <chrono>
#include <optional>
#include <set>
#include <string_view>
#include <utility>

namespace kestrova::platform {

/// The time of the last write of the plain file at WINDOWS_PATH (never
/// through a link); nullopt for anything else or a file that is not there.
std::optional<std::chrono::system_clock::time_point> LastWriteTime(std::string_view windowsPath);

/// The files held open by the programs running at one moment (those this
/// user may look into: on Windows, too, only those can be asked about).
class FilesInUse {
 public:
  /// The files open now.
  static FilesInUse Now();
  /// Whether the file at WINDOWS_PATH was one of them.
  bool Holds(std::string_view windowsPath) const;

 private:
  std::set<std::pair<unsigned long, unsigned long>> files_;  // device, inode
};

}  // namespace kestrova::platform
