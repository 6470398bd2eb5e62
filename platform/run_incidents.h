// What went wrong on the machine during this run that the installation
// cannot mend by itself and the run's outcome must tell: the registry hive
// stayed locked by another program, or the local disk was full. Each is
// recorded once per run, by the layer that met it, in the run's record of
// them (RunIncidents, which the run owns), and read by the installation
// driver when it decides how the run ended and what to say.
#pragma once

#include <mutex>
#include <string>

namespace kestrova::platform {

enum class Incident {
  /// A registry write gave up waiting for another program's lock on a hive;
  /// further writes to that hive were not made.
  RegistryLocked,
  /// A write found no room on the local disk (or the file may grow no more).
  DiskFull,
};

/// One run's incidents. Any thread.
class RunIncidents {
 public:
  /// Records INCIDENT with DETAIL (what failed, where). Only the first
  /// report of each kind is kept.
  void Report(Incident incident, const std::string& detail);
  /// True when INCIDENT was reported.
  bool Happened(Incident incident) const;
  /// The detail of the first report of INCIDENT; empty when none came.
  std::string Detail(Incident incident) const;
  /// True once for a reported INCIDENT that nobody has written to a log
  /// yet, with its DETAIL; false afterwards (the install log takes each
  /// report once).
  bool TakeUnlogged(Incident incident, std::string& detail);

 private:
  mutable std::mutex mutex_;
  bool happened_[2] = {false, false};
  bool logged_[2] = {false, false};
  std::string detail_[2];
};

/// Makes INCIDENTS the record that the machine's writers deep below the
/// run (a file write, a registry hive, the database engine) report to while
/// the binding lives; they have no run to be handed. The run that owns the
/// record binds it for its whole length; bindings nest. Without one, the
/// reports go to the process's own record (a program that keeps no run).
class ScopedRunIncidents {
 public:
  explicit ScopedRunIncidents(RunIncidents& incidents);
  ~ScopedRunIncidents();
  ScopedRunIncidents(const ScopedRunIncidents&) = delete;
  ScopedRunIncidents& operator=(const ScopedRunIncidents&) = delete;

 private:
  RunIncidents* previous_;
};

/// Records INCIDENT in the bound record. Any thread.
void ReportIncident(Incident incident, const std::string& detail);

/// True when INCIDENT is in the bound record.
bool IncidentHappened(Incident incident);

/// The detail of INCIDENT in the bound record.
std::string IncidentDetail(Incident incident);

/// True when ERROR means the local disk has no room for what was written
/// (no space, quota exceeded, or the file may grow no more).
bool IsDiskFullError(int error);

}  // namespace kestrova::platform
