#include "platform/run_incidents.h"

#include <cerrno>

namespace kestrova::platform {
namespace {

// Any kind but RegistryLocked lands in slot 1, so a third kind needs its own index, larger arrays
// and a longer loop in ClearIncidents.
int Slot(Incident incident) { return incident == Incident::RegistryLocked ? 0 : 1; }

// The record reports go to: the bound run's, else the process's own. Reports
// come from both threads and from the static life of the program, so the
// binding is read and changed under its lock, which a report holds.
struct Binding {
  std::mutex mutex;
  RunIncidents own;
  RunIncidents* bound = &own;
};

Binding& TheBinding() {
  static Binding* binding = new Binding();  // never destroyed: reports may come at exit
  return *binding;
}

}  // namespace

void RunIncidents::Report(Incident incident, const std::string& detail) {
  std::lock_guard lock(mutex_);
  const int slot = Slot(incident);
  if (happened_[slot]) return;
  happened_[slot] = true;
  detail_[slot] = detail;
}

bool RunIncidents::Happened(Incident incident) const {
  std::lock_guard lock(mutex_);
  return happened_[Slot(incident)];
}

std::string RunIncidents::Detail(Incident incident) const {
  std::lock_guard lock(mutex_);
  return detail_[Slot(incident)];
}

bool RunIncidents::TakeUnlogged(Incident incident, std::string& detail) {
  std::lock_guard lock(mutex_);
  const int slot = Slot(incident);
  if (!happened_[slot] || logged_[slot]) return false;
  logged_[slot] = true;
  detail = detail_[slot];
  return true;
}

ScopedRunIncidents::ScopedRunIncidents(RunIncidents& incidents) {
  Binding& binding = TheBinding();
  std::lock_guard lock(binding.mutex);
  previous_ = binding.bound;
  binding.bound = &incidents;
}

ScopedRunIncidents::~ScopedRunIncidents() {
  Binding& binding = TheBinding();
  std::lock_guard lock(binding.mutex);
  binding.bound = previous_;
}

void ReportIncident(Incident incident, const std::string& detail) {
  Binding& binding = TheBinding();
  std::lock_guard lock(binding.mutex);
  binding.bound->Report(incident, detail);
}

bool IncidentHappened(Incident incident) {
  Binding& binding = TheBinding();
  std::lock_guard lock(binding.mutex);
  return binding.bound->Happened(incident);
}

std::string IncidentDetail(Incident incident) {
  Binding& binding = TheBinding();
  std::lock_guard lock(binding.mutex);
  return binding.bound->Detail(incident);
}

bool IsDiskFullError(int error) {
  if (error == ENOSPC || error == EFBIG) return true;
#ifdef EDQUOT  // a host without disk quotas (Windows) has no such error
  if (error == EDQUOT) return true;
#endif
  return false;
}

}  // namespace kestrova::platform
