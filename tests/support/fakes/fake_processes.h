// Running processes for tests: a list that answers and records.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <vector>

#include "platform/processes.h"

namespace kestrova::platform {

/// Answers from a list and records what was asked.
class FakeProcesses : public Processes {
 public:
  std::optional<std::vector<ProcessEntry>> Snapshot() override;
  bool CanOpen(uint32_t pid) override;
  void Terminate(uint32_t pid, uint32_t exitCode) override;

  bool snapshotFails = false;
  std::vector<ProcessEntry> running;
  std::set<uint32_t> unopenable;  // CanOpen answers false
  std::set<uint32_t> refused;     // Terminate raises OsError
  std::vector<uint32_t> terminated;
  int snapshots = 0;
};

}  // namespace kestrova::platform
