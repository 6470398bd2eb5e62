// The service control manager of the machine: registrations kept in the
// machine hive as Windows keeps them, and each running service a detached
// host process whose id is kept in <root>/services/.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace kestrova::platform {

/// The key of service NAME below HKEY_LOCAL_MACHINE.
std::string ServiceKey(const std::string& name);

inline constexpr uint32_t kServiceWin32OwnProcess = 0x10;
inline constexpr uint32_t kServiceWin32ShareProcess = 0x20;
inline constexpr uint32_t kServiceAutoStart = 2;
inline constexpr uint32_t kServiceDemandStart = 3;

/// A service's ImagePath may quote the program and may carry arguments.
/// Programs run with the machine's root as KESTROVA_ROOT, in the folder of
/// their executable. The stop control sends SIGTERM; the service is stop
/// pending until its process has ended.
class MachineServiceManager : public ServiceManager {
 public:
  MachineServiceManager(Machine machine, Registry& registry);

  bool OpenManager(bool allAccess) override;
  /// The Win32 services (own- and shared-process) with their states.
  std::vector<ServiceInfo> Enumerate() override;
  bool Exists(const std::string& name) override;
  bool Create(const std::string& name, const std::string& displayName, const std::string& imagePath,
              uint32_t type, uint32_t start) override;
  bool Start(const std::string& name) override;
  bool Stop(const std::string& name) override;
  std::optional<ServiceStatus> Query(const std::string& name) override;
  bool Delete(const std::string& name) override;

  /// The wait hint reported while a stop is pending, in milliseconds.
  static constexpr uint32_t kStopWaitHintMs = 200;

 private:
  struct Run {
    pid_t pid = 0;
    unsigned long long startTime = 0;  // tells the process from a later one of the same id
    long long stopRequestedMs = 0;     // wall clock of the stop control; 0: none
  };
  std::filesystem::path StateFile(const std::string& name) const;
  std::optional<Run> ReadRun(const std::string& name) const;
  bool WriteRun(const std::string& name, const Run& run) const;
  void ForgetRun(const std::string& name) const;
  /// The run of the service while its process lives; a run whose process
  /// has ended is forgotten, and a service marked for deletion goes with it.
  std::optional<Run> LiveRun(const std::string& name);
  ServiceStatus StatusOf(const std::string& name);
  bool MarkedForDeletion(const std::string& name);
  std::optional<std::filesystem::path> ProgramOf(const std::string& imagePath,
                                                 std::vector<std::string>& arguments) const;

  Machine machine_;
  Registry& registry_;
};

}  // namespace kestrova::platform
