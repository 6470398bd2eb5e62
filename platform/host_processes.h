// The host's processes as the tool-help snapshot shows them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace kestrova::platform {

/// The image name of a host process: the base name of its executable, whole
/// ("Aktualizator.exe" has 16 characters, more than the kernel's short name
/// keeps); empty when the process is gone or has no executable (a kernel
/// thread, a process that is ending).
std::string HostImageName(uint32_t pid);

/// The id of the running process itself.
uint32_t CurrentProcessId();

/// True when process PID runs a program of the current machine: its
/// executable lies below the machine's root.
bool RunsProgramOfMachine(uint32_t pid);

/// Processes of this machine, read from /proc: those whose executable lies
/// below the current machine's root. Termination is SIGKILL: like
/// TerminateProcess it cannot be refused by the process itself.
class HostProcesses : public Processes {
 public:
  std::optional<std::vector<ProcessEntry>> Snapshot() override;
  bool CanOpen(uint32_t pid) override;
  void Terminate(uint32_t pid, uint32_t exitCode) override;
};

}  // namespace kestrova::platform
