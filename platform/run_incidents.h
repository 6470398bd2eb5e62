// What went wrong on the machine during this run that the installation
// cannot mend by itself and the run's outcome must tell: the registry hive
// stayed locked by another program, or the local disk was full. Each is
// recorded once per run, by the layer that met it, and read by the
// installation driver when it decides how the run ended and what to say.
#pragma once

#include <string>

namespace kestrova::platform {

enum class Incident {
  /// A registry write gave up waiting for another program's lock on a hive;
  /// further writes to that hive were not made.
  RegistryLocked,
  /// A write found no room on the local disk (or the file may grow no more).
  DiskFull,
};

/// Records INCIDENT with DETAIL (what failed, where). Only the first report
/// of each kind in a run is kept. Any thread.
void ReportIncident(Incident incident, const std::string& detail);

/// True when INCIDENT was reported in this run.
bool IncidentHappened(Incident incident);

/// The detail of the first report of INCIDENT; empty when none came.
std::string IncidentDetail(Incident incident);

/// True once for a reported INCIDENT that nobody has written to a log yet,
/// with its DETAIL; false afterwards (the install log takes each report once).
bool TakeUnloggedIncident(Incident incident, std::string& detail);

/// Forgets every report (a new run in the same process: tests).
void ClearIncidents();

/// True when ERROR means the local disk has no room for what was written
/// (no space, quota exceeded, or the file may grow no more).
bool IsDiskFullError(int error);

}  // namespace kestrova::platform
