// The install log: the progress and error lines of every step that runs on
// the main thread, kept in memory and saved as install.log.
#pragma once

#include <string>
#include <vector>

#include "platform/run_incidents.h"

namespace kestrova::logs {

class InstallLog {
 public:
  /// A new log holds "Instalacja Kestrova PRO" and an empty line. INCIDENTS
  /// are the run's, whose lines the log writes when it is next written to;
  /// null: a log without them.
  explicit InstallLog(platform::RunIncidents* incidents = nullptr);
  void Append(const std::string& line);
  /// Writes the lines of the run's incidents not yet written. Main thread
  /// only; the driver calls it before it saves the log.
  void LogRunIncidents();
  const std::vector<std::string>& Lines() const { return lines_; }
  void SetLines(std::vector<std::string> lines) { lines_ = std::move(lines); }
  /// Writes the lines, each ended by CR LF, in Windows-1250, replacing the
  /// file (WINDOWS_PATH on the machine); false when it cannot be written.
  bool SaveTo(const std::string& windowsPath) const;

 private:
  platform::RunIncidents* incidents_;
  std::vector<std::string> lines_;
};

/// Makes LOG the install log that DopiszLog writes to while the binding
/// lives. The run that owns a log binds it for its whole length (the setup's
/// run, a test's fixture); the steps deep below it (registry writes, the
/// group list sync) then write their lines without a log passed down through
/// every call. Bindings nest: the one before comes back at the end. Main
/// thread only.
class ScopedInstallLog {
 public:
  explicit ScopedInstallLog(InstallLog& log);
  ~ScopedInstallLog();
  ScopedInstallLog(const ScopedInstallLog&) = delete;
  ScopedInstallLog& operator=(const ScopedInstallLog&) = delete;

 private:
  InstallLog* previous_;
};

/// Appends a line to the bound install log; with none bound (a program that
/// keeps no install log) the line goes nowhere. The lines of the run's
/// incidents not yet written (a locked registry hive, a full disk:
/// platform/run_incidents.h) come first. Main thread only.
void DopiszLog(const std::string& line);

/// The install-log lines of the two incidents.
inline constexpr const char* kRegistryLockedLine =
    "Rejestr jest zablokowany przez inny program, kolejne zapisy do rejestru pominięte, "
    "instalacja niepełna : ";
inline constexpr const char* kDiskFullLine = "Brak miejsca na dysku lokalnym : ";

}  // namespace kestrova::logs
