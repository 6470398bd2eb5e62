// The install log: the progress and error lines of every step that runs on
// the main thread, kept in memory and saved as install.log.
#pragma once

#include <string>
#include <vector>

namespace kestrova::logs {

class InstallLog {
 public:
  /// A new log holds "Instalacja Kestrova PRO" and an empty line.
  InstallLog();
  void Append(const std::string& line);
  const std::vector<std::string>& Lines() const { return lines_; }
  void SetLines(std::vector<std::string> lines) { lines_ = std::move(lines); }
  /// Writes the lines, each ended by CR LF, in Windows-1250, replacing the
  /// file (WINDOWS_PATH on the machine); false when it cannot be written.
  bool SaveTo(const std::string& windowsPath) const;

 private:
  std::vector<std::string> lines_;
};

/// The install log of this run.
InstallLog& TheInstallLog();

/// Appends a line to the install log of this run. Main thread only. The
/// lines of the run's incidents not yet written (a locked registry hive, a
/// full disk: platform/run_incidents.h) come first.
void DopiszLog(const std::string& line);

/// Writes the lines of the run's incidents not yet written. Main thread
/// only; the driver calls it before it saves the log.
void LogRunIncidents();

/// The install-log lines of the two incidents.
inline constexpr const char* kRegistryLockedLine =
    "Rejestr jest zablokowany przez inny program, kolejne zapisy do rejestru pominięte, "
    "instalacja niepełna : ";
inline constexpr const char* kDiskFullLine = "Brak miejsca na dysku lokalnym : ";

}  // namespace kestrova::logs
