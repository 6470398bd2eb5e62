// The install log: the progress and error lines of every step that runs on
// the main thread, kept in memory and saved as install.log. The run owns its
// log and hands it to the routines that write to it.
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
  /// DopiszLog: appends LINE after the lines of the run's incidents not yet
  /// written (a locked registry hive, a full disk). Main thread only.
  void DopiszLog(const std::string& line);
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

/// DopiszLog on LOG; with none (a program that keeps no install log) the
/// line goes nowhere.
void DopiszLog(InstallLog* log, const std::string& line);

/// The install-log lines of the two incidents.
inline constexpr const char* kRegistryLockedLine =
    "Rejestr jest zablokowany przez inny program, kolejne zapisy do rejestru pominięte, "
    "instalacja niepełna : ";
inline constexpr const char* kDiskFullLine = "Brak miejsca na dysku lokalnym : ";

}  // namespace kestrova::logs
