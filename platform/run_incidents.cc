/*
 * Keeps one slot per kind of incident in a shared state guarded by one mutex. The first report
 * fills the slot, and later queries read it without changing it. Handing it to the log sets a
 * separate flag, so the incident still counts as happened afterwards.
 */
#include "platform/run_incidents.h"

#include <cerrno>
#include <mutex>

namespace kestrova::platform {
namespace {

struct Incidents {
  std::mutex mutex;
  bool happened[2] = {false, false};
  bool logged[2] = {false, false};
  std::string detail[2];
};

// Reported from both threads and from the static life of the program.
Incidents& State() {
  static Incidents state;
  return state;
}

// Any kind but RegistryLocked lands in slot 1, so a third kind needs its own index, larger arrays
// and a longer loop in ClearIncidents.
int Slot(Incident incident) { return incident == Incident::RegistryLocked ? 0 : 1; }

}  // namespace

void ReportIncident(Incident incident, const std::string& detail) {
  Incidents& state = State();
  std::lock_guard lock(state.mutex);
  const int slot = Slot(incident);
  if (state.happened[slot]) return;
  state.happened[slot] = true;
  state.detail[slot] = detail;
}

bool IncidentHappened(Incident incident) {
  Incidents& state = State();
  std::lock_guard lock(state.mutex);
  return state.happened[Slot(incident)];
}

std::string IncidentDetail(Incident incident) {
  Incidents& state = State();
  std::lock_guard lock(state.mutex);
  // The copy is made before the lock is released, so a concurrent clear cannot change what the
  // caller gets.
  return state.detail[Slot(incident)];
}

bool TakeUnloggedIncident(Incident incident, std::string& detail) {
  Incidents& state = State();
  std::lock_guard lock(state.mutex);
  const int slot = Slot(incident);
  if (!state.happened[slot] || state.logged[slot]) return false;
  state.logged[slot] = true;
  detail = state.detail[slot];
  return true;
}

void ClearIncidents() {
  Incidents& state = State();
  std::lock_guard lock(state.mutex);
  for (int slot = 0; slot < 2; ++slot) {
    state.happened[slot] = false;
    state.logged[slot] = false;
    state.detail[slot].clear();
  }
}

bool IsDiskFullError(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

}  // namespace kestrova::platform
