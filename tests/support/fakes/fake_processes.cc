/*
 * Answers from a list the test fills. Terminate removes entries from it, so later calls to
 * Snapshot and CanOpen no longer find the ended process.
 */
#include "support/fakes/fake_processes.h"

#include <algorithm>

namespace kestrova::platform {

std::optional<std::vector<ProcessEntry>> FakeProcesses::Snapshot() {
  ++snapshots;
  if (snapshotFails) return std::nullopt;
  return running;
}

bool FakeProcesses::CanOpen(uint32_t pid) {
  if (unopenable.count(pid)) return false;
  return std::any_of(running.begin(), running.end(),
                     [pid](const ProcessEntry& e) { return e.pid == pid; });
}

void FakeProcesses::Terminate(uint32_t pid, uint32_t) {
  // A refused process stays in running and is not added to terminated.
  if (refused.count(pid)) throw OsError("Odmowa dostępu", 5);
  terminated.push_back(pid);
  running.erase(std::remove_if(running.begin(), running.end(),
                               [pid](const ProcessEntry& e) { return e.pid == pid; }),
                running.end());
}

}  // namespace kestrova::platform
