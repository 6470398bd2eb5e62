// The service control manager of Windows behind ServiceManager.
#include "platform/win32/services.h"

#include <memory>

#include "platform/real_facilities.h"
#include "platform/win32/utf16_text.h"

namespace kestrova::platform {
namespace {

// A service name is one key name below the manager's key: it may not reach
// into another.
bool ValidName(const std::string& name) {
  return !name.empty() && name.find_first_of("\\/") == std::string::npos && name != "." &&
         name != "..";
}

// A handle of the service control manager that closes itself.
class ScHandle {
 public:
  explicit ScHandle(SC_HANDLE handle = nullptr) : handle_(handle) {}
  ~ScHandle() {
    if (handle_) CloseServiceHandle(handle_);
  }
  ScHandle(const ScHandle&) = delete;
  ScHandle& operator=(const ScHandle&) = delete;
  explicit operator bool() const { return handle_ != nullptr; }
  SC_HANDLE get() const { return handle_; }

 private:
  SC_HANDLE handle_;
};

ServiceStatus StatusFrom(const SERVICE_STATUS& status) {
  ServiceStatus result;
  // The platform numbers the states as Windows does (SERVICE_STOPPED = 1 ...).
  result.state = status.dwCurrentState >= SERVICE_STOPPED && status.dwCurrentState <= SERVICE_PAUSED
                     ? static_cast<ServiceState>(status.dwCurrentState)
                     : ServiceState::None;
  result.checkPoint = status.dwCheckPoint;
  result.waitHintMs = status.dwWaitHint;
  return result;
}

ScHandle OpenManagerHandle(DWORD access) {
  return ScHandle(OpenSCManagerW(nullptr, SERVICES_ACTIVE_DATABASEW, access));
}

ScHandle OpenServiceHandle(const std::string& name, DWORD access) {
  if (!ValidName(name)) return ScHandle();
  ScHandle manager = OpenManagerHandle(SC_MANAGER_CONNECT);
  if (!manager) return ScHandle();
  return ScHandle(OpenServiceW(manager.get(), Wide(name).c_str(), access));
}

}  // namespace

bool Win32ServiceManager::OpenManager(bool allAccess) {
  return static_cast<bool>(
      OpenManagerHandle(allAccess ? SC_MANAGER_ALL_ACCESS : SC_MANAGER_CONNECT));
}

std::vector<ServiceInfo> Win32ServiceManager::Enumerate() {
  std::vector<ServiceInfo> services;
  ScHandle manager = OpenManagerHandle(SC_MANAGER_ENUMERATE_SERVICE);
  if (!manager) return services;
  std::vector<BYTE> buffer(64 * 1024);
  DWORD resume = 0;
  for (;;) {
    DWORD needed = 0, count = 0;
    const BOOL done = EnumServicesStatusExW(
        manager.get(), SC_ENUM_PROCESS_INFO, SERVICE_WIN32, SERVICE_STATE_ALL, buffer.data(),
        static_cast<DWORD>(buffer.size()), &needed, &count, &resume, nullptr);
    const DWORD error = done ? ERROR_SUCCESS : GetLastError();
    if (!done && error != ERROR_MORE_DATA) break;
    const auto* entries = reinterpret_cast<const ENUM_SERVICE_STATUS_PROCESSW*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
      ServiceInfo info;
      info.name = Narrow(entries[i].lpServiceName);
      info.displayName = entries[i].lpDisplayName && *entries[i].lpDisplayName
                             ? Narrow(entries[i].lpDisplayName)
                             : info.name;
      SERVICE_STATUS status{};
      status.dwCurrentState = entries[i].ServiceStatusProcess.dwCurrentState;
      status.dwCheckPoint = entries[i].ServiceStatusProcess.dwCheckPoint;
      status.dwWaitHint = entries[i].ServiceStatusProcess.dwWaitHint;
      info.status = StatusFrom(status);
      services.push_back(std::move(info));
    }
    if (done) break;
    if (needed > buffer.size()) buffer.resize(needed);
  }
  return services;
}

bool Win32ServiceManager::Exists(const std::string& name) {
  return static_cast<bool>(OpenServiceHandle(name, SERVICE_QUERY_STATUS));
}

bool Win32ServiceManager::Create(const std::string& name, const std::string& displayName,
                                 const std::string& imagePath, uint32_t type, uint32_t start) {
  if (!ValidName(name) || imagePath.empty()) return false;
  ScHandle manager = OpenManagerHandle(SC_MANAGER_CREATE_SERVICE);
  if (!manager) return false;
  const std::wstring wideName = Wide(name);
  const std::wstring wideDisplay = Wide(displayName.empty() ? name : displayName);
  // ImagePath is the command line the manager runs, stored as given.
  const std::wstring wideImage = Wide(imagePath);
  ScHandle service(CreateServiceW(manager.get(), wideName.c_str(), wideDisplay.c_str(),
                                  SERVICE_ALL_ACCESS, type, start, SERVICE_ERROR_NORMAL,
                                  wideImage.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
  return static_cast<bool>(service);
}

bool Win32ServiceManager::Start(const std::string& name) {
  ScHandle service = OpenServiceHandle(name, SERVICE_START);
  return service && StartServiceW(service.get(), 0, nullptr);
}

bool Win32ServiceManager::Stop(const std::string& name) {
  ScHandle service = OpenServiceHandle(name, SERVICE_STOP);
  SERVICE_STATUS status{};
  return service && ControlService(service.get(), SERVICE_CONTROL_STOP, &status);
}

std::optional<ServiceStatus> Win32ServiceManager::Query(const std::string& name) {
  ScHandle service = OpenServiceHandle(name, SERVICE_QUERY_STATUS);
  if (!service) return std::nullopt;
  SERVICE_STATUS status{};
  if (!QueryServiceStatus(service.get(), &status)) return std::nullopt;
  return StatusFrom(status);
}

bool Win32ServiceManager::Delete(const std::string& name) {
  // A running service is marked and goes when it stops, as the manager does.
  ScHandle service = OpenServiceHandle(name, DELETE);
  return service && DeleteService(service.get());
}

std::unique_ptr<ServiceManager> MakeMachineServiceManager(const Machine&, Registry&) {
  return std::make_unique<Win32ServiceManager>();
}

}  // namespace kestrova::platform
