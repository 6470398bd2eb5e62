// The service control manager, kept in the machine hive as Windows keeps it:
// HKLM\SYSTEM\CurrentControlSet\Services\<name>.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::platform {

/// Service states as the platform numbers them; 0 for no such service.
enum class ServiceState : uint32_t {
  None = 0,
  Stopped = 1,
  StartPending = 2,
  StopPending = 3,
  Running = 4,
  ContinuePending = 5,
  PausePending = 6,
  Paused = 7,
};

struct ServiceStatus {
  ServiceState state = ServiceState::None;
  uint32_t checkPoint = 0;
  uint32_t waitHintMs = 0;
};

struct ServiceInfo {
  std::string name;
  std::string displayName;
  ServiceStatus status;
};

class ServiceManager {
 public:
  virtual ~ServiceManager() = default;
  /// Opening the manager; with all rights it fails without write access to
  /// the machine hive.
  virtual bool OpenManager(bool allAccess) = 0;
  virtual std::vector<ServiceInfo> Enumerate() = 0;
  virtual bool Exists(const std::string& name) = 0;
  virtual bool Create(const std::string& name, const std::string& displayName,
                      const std::string& imagePath, uint32_t type, uint32_t start) = 0;
  /// Runs ImagePath as a detached process; the service runs while it lives.
  virtual bool Start(const std::string& name) = 0;
  /// The stop control: the process is asked to end.
  virtual bool Stop(const std::string& name) = 0;
  virtual std::optional<ServiceStatus> Query(const std::string& name) = 0;
  /// A running service is marked and disappears when it stops.
  virtual bool Delete(const std::string& name) = 0;
};

}  // namespace kestrova::platform
