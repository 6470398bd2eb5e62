// The Windows service control manager behind ServiceManager: what it keeps
// (HKLM\SYSTEM\CurrentControlSet\Services\<name>) and runs is its own; the
// setup only asks it.
#pragma once

#include "platform/services.h"

namespace kestrova::platform {

/// Every call opens the manager with the rights it needs and gives them
/// back at once. A running service that is deleted stays registered until
/// it stops, as the manager keeps it.
class Win32ServiceManager : public ServiceManager {
 public:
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
};

}  // namespace kestrova::platform
