/*
 * Plays a service control manager over the map `services`, where a test sets up entries and reads
 * back the outcome. State changes take effect inside the call: Start goes straight to Running, and
 * Stop straight to Stopped unless the service is set to hang. Requests that are logged in `calls`
 * are logged before they are checked, so refused ones appear too. Delete and Stop work together,
 * since a service that is not stopped is only marked and goes away with the Stop that succeeds.
 */
#include "support/fakes/fake_services.h"

namespace kestrova::platform {

bool FakeServiceManager::OpenManager(bool allAccess) {
  calls.push_back(allAccess ? "open all" : "open");
  return !(allAccess && noAdminRights);
}

std::vector<ServiceInfo> FakeServiceManager::Enumerate() {
  std::vector<ServiceInfo> list;
  for (const auto& [name, service] : services) {
    list.push_back({name, service.displayName, service.status});
  }
  return list;
}

bool FakeServiceManager::Exists(const std::string& name) { return services.count(name) > 0; }

bool FakeServiceManager::Create(const std::string& name, const std::string& displayName,
                                const std::string& imagePath, uint32_t, uint32_t) {
  calls.push_back("create " + name);
  if (services.count(name)) return false;
  services[name] = {displayName, imagePath, {ServiceState::Stopped, 0, 0}};
  return true;
}

bool FakeServiceManager::Start(const std::string& name) {
  calls.push_back("start " + name);
  auto it = services.find(name);
  if (it == services.end() || it->second.status.state != ServiceState::Stopped) return false;
  it->second.status = {ServiceState::Running, 0, 0};
  return true;
}

bool FakeServiceManager::Stop(const std::string& name) {
  calls.push_back("stop " + name);
  auto it = services.find(name);
  if (it == services.end() || it->second.status.state == ServiceState::Stopped) return false;
  Service& service = it->second;
  if (service.neverStops) {
    service.status = {ServiceState::StopPending, 1, 1000};
    // Still true, as the control was accepted; only Query shows that the service stays pending.
    return true;
  }
  service.status = {ServiceState::Stopped, 0, 0};
  // Completes an earlier Delete. `service` refers into the erased entry, so it must not be used
  // after this.
  if (service.markedForDeletion) services.erase(it);
  return true;
}

std::optional<ServiceStatus> FakeServiceManager::Query(const std::string& name) {
  calls.push_back("query " + name);
  auto it = services.find(name);
  if (it == services.end()) return std::nullopt;
  return it->second.status;
}

bool FakeServiceManager::Delete(const std::string& name) {
  calls.push_back("delete " + name);
  auto it = services.find(name);
  if (it == services.end()) return false;
  if (it->second.status.state == ServiceState::Stopped) {
    services.erase(it);
  } else {
    it->second.markedForDeletion = true;
  }
  return true;
}

}  // namespace kestrova::platform
