// A service control manager held in memory for tests: records what it was
// asked and answers as its services are set up.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/services.h"

namespace kestrova::platform {

class FakeServiceManager : public ServiceManager {
 public:
  struct Service {
    std::string displayName;
    std::string imagePath;
    ServiceStatus status;
    /// The stop control leaves it stop pending for ever with the same
    /// check point (a service that hangs).
    bool neverStops = false;
    bool markedForDeletion = false;
  };

  bool OpenManager(bool allAccess) override;
  std::vector<ServiceInfo> Enumerate() override;
  bool Exists(const std::string& name) override;
  bool Create(const std::string& name, const std::string& displayName, const std::string& imagePath,
              uint32_t type, uint32_t start) override;
  bool Start(const std::string& name) override;
  bool Stop(const std::string& name) override;
  std::optional<ServiceStatus> Query(const std::string& name) override;
  bool Delete(const std::string& name) override;

  std::map<std::string, Service> services;
  /// OpenManager with all rights fails (no administrative rights).
  bool noAdminRights = false;
  /// The calls in order: "open", "open all", "start NAME", "stop NAME",
  /// "query NAME", "delete NAME", "create NAME".
  std::vector<std::string> calls;
};

}  // namespace kestrova::platform
