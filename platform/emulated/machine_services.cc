#include "platform/machine_services.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <memory>

#include "platform/case_fold.h"
#include "platform/emulated/host_spawn.h"
#include "platform/real_facilities.h"
#include "platform/replace_file.h"

namespace kestrova::platform {
namespace fs = std::filesystem;
namespace {

constexpr const char* kServicesKey = "SYSTEM\\CurrentControlSet\\Services";

// A service name is one key name: it may not reach into another key.
bool ValidName(const std::string& name) {
  return !name.empty() && name.find_first_of("\\/") == std::string::npos && name != "." &&
         name != "..";
}

long long NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

bool IsRegularFile(const fs::path& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<uint32_t> ReadDword(Registry& registry, const std::string& key,
                                  const std::string& name) {
  auto value = registry.ReadValue(RootKey::LocalMachine, key, name);
  if (!value || value->kind != ValueKind::Dword) return std::nullopt;
  return value->dword;
}

}  // namespace

std::string ServiceKey(const std::string& name) { return std::string(kServicesKey) + "\\" + name; }

MachineServiceManager::MachineServiceManager(Machine machine, Registry& registry)
    : machine_(std::move(machine)), registry_(registry) {}

fs::path MachineServiceManager::StateFile(const std::string& name) const {
  return machine_.Root() / "services" / (FoldCase(name) + ".run");
}

std::optional<MachineServiceManager::Run> MachineServiceManager::ReadRun(
    const std::string& name) const {
  std::ifstream in(StateFile(name));
  Run run;
  if (!(in >> run.pid >> run.startTime >> run.stopRequestedMs) || run.pid <= 0) {
    return std::nullopt;
  }
  return run;
}

bool MachineServiceManager::WriteRun(const std::string& name, const Run& run) const {
  fs::path file = StateFile(name);
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  // Replaced whole, so that another program never reads half of a record.
  const std::string record = std::to_string(run.pid) + ' ' + std::to_string(run.startTime) + ' ' +
                             std::to_string(run.stopRequestedMs) + '\n';
  return ReplaceFileWith(file, record, ec);
}

void MachineServiceManager::ForgetRun(const std::string& name) const {
  std::error_code ec;
  fs::remove(StateFile(name), ec);
}

bool MachineServiceManager::MarkedForDeletion(const std::string& name) {
  return ReadDword(registry_, ServiceKey(name), "DeleteFlag").value_or(0) != 0;
}

std::optional<MachineServiceManager::Run> MachineServiceManager::LiveRun(const std::string& name) {
  std::optional<Run> run = ReadRun(name);
  if (run && ProcessAlive(run->pid) && ProcessStartTime(run->pid) == run->startTime) return run;
  if (run) ForgetRun(name);
  // A service marked for deletion disappears once it no longer runs.
  if (MarkedForDeletion(name)) registry_.DeleteKeyTree(RootKey::LocalMachine, ServiceKey(name));
  return std::nullopt;
}

ServiceStatus MachineServiceManager::StatusOf(const std::string& name) {
  std::optional<Run> run = LiveRun(name);
  ServiceStatus status;
  if (!run) {
    status.state = ServiceState::Stopped;
  } else if (run->stopRequestedMs != 0) {
    // The check point grows while the process is given time to end.
    status.state = ServiceState::StopPending;
    long long waited = NowMs() - run->stopRequestedMs;
    status.checkPoint = 1 + static_cast<uint32_t>(waited < 0 ? 0 : waited / kStopWaitHintMs);
    status.waitHintMs = kStopWaitHintMs;
  } else {
    status.state = ServiceState::Running;
  }
  return status;
}

bool MachineServiceManager::OpenManager(bool allAccess) {
  if (!allAccess) return true;
  try {
    return registry_.CanWrite(RootKey::LocalMachine);
  } catch (const RegistryError&) {
    return false;
  }
}

std::vector<ServiceInfo> MachineServiceManager::Enumerate() {
  std::vector<ServiceInfo> services;
  try {
    for (const std::string& name : registry_.SubkeyNames(RootKey::LocalMachine, kServicesKey)) {
      std::string key = ServiceKey(name);
      uint32_t type = ReadDword(registry_, key, "Type").value_or(0);
      if ((type & (kServiceWin32OwnProcess | kServiceWin32ShareProcess)) == 0) continue;
      ServiceInfo info;
      info.name = name;
      info.displayName =
          ReadString(registry_, RootKey::LocalMachine, key, "DisplayName").value_or(name);
      info.status = StatusOf(name);
      if (!registry_.KeyExists(RootKey::LocalMachine, key)) continue;  // deleted on stopping
      services.push_back(std::move(info));
    }
  } catch (const RegistryError&) {
  }
  return services;
}

bool MachineServiceManager::Exists(const std::string& name) {
  if (!ValidName(name)) return false;
  try {
    if (!registry_.KeyExists(RootKey::LocalMachine, ServiceKey(name))) return false;
    LiveRun(name);
    return registry_.KeyExists(RootKey::LocalMachine, ServiceKey(name));
  } catch (const RegistryError&) {
    return false;
  }
}

bool MachineServiceManager::Create(const std::string& name, const std::string& displayName,
                                   const std::string& imagePath, uint32_t type, uint32_t start) {
  if (!ValidName(name) || imagePath.empty()) return false;
  try {
    std::string key = ServiceKey(name);
    if (registry_.KeyExists(RootKey::LocalMachine, key)) return false;
    ForgetRun(name);  // a leftover of an earlier service of that name
    registry_.WriteValue(RootKey::LocalMachine, key, "DisplayName",
                         RegistryValue::String(displayName.empty() ? name : displayName));
    registry_.WriteValue(RootKey::LocalMachine, key, "ImagePath", RegistryValue::String(imagePath));
    registry_.WriteValue(RootKey::LocalMachine, key, "Type", RegistryValue::Dword(type));
    registry_.WriteValue(RootKey::LocalMachine, key, "Start", RegistryValue::Dword(start));
    return true;
  } catch (const RegistryError&) {
    return false;
  }
}

std::optional<fs::path> MachineServiceManager::ProgramOf(
    const std::string& imagePath, std::vector<std::string>& arguments) const {
  std::string text = imagePath;
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::nullopt;
  text.erase(0, first);
  auto found = [&](const std::string& program) -> std::optional<fs::path> {
    for (const std::string& candidate : {program, program + ".exe"}) {
      fs::path host = machine_.HostPath(candidate);
      if (IsRegularFile(host)) return host;
    }
    return std::nullopt;
  };
  if (text[0] == '"') {
    size_t close = text.find('"', 1);
    if (close == std::string::npos) return std::nullopt;
    arguments = SplitCommandLine(text.substr(close + 1));
    return found(text.substr(1, close - 1));
  }
  // Unquoted: the longest part before a space that names a program, so that
  // "C:\Program Files\...\x.exe" is never taken for "C:\Program.exe".
  std::vector<size_t> ends{text.size()};
  for (size_t i = text.size(); i-- > 0;) {
    if (text[i] == ' ') ends.push_back(i);
  }
  for (size_t end : ends) {
    if (end == 0) continue;
    if (auto program = found(text.substr(0, end))) {
      if (end < text.size()) arguments = SplitCommandLine(text.substr(end + 1));
      return program;
    }
  }
  return std::nullopt;
}

bool MachineServiceManager::Start(const std::string& name) {
  if (!ValidName(name)) return false;
  try {
    std::string key = ServiceKey(name);
    if (!registry_.KeyExists(RootKey::LocalMachine, key) || MarkedForDeletion(name)) return false;
    if (LiveRun(name)) return false;  // already running
    if (ReadDword(registry_, key, "Start").value_or(kServiceDemandStart) == 4) return false;
    std::vector<std::string> arguments;
    auto program = ProgramOf(
        ReadString(registry_, RootKey::LocalMachine, key, "ImagePath").value_or(""), arguments);
    if (!program) return false;
    SpawnRequest request;
    request.program = *program;
    request.arguments = arguments;
    request.directory = program->parent_path();
    request.machineRoot = machine_.Root().string();
    std::optional<pid_t> pid = SpawnDetached(request);
    if (!pid) return false;
    Run run;
    run.pid = *pid;
    run.startTime = ProcessStartTime(*pid);
    return WriteRun(name, run);
  } catch (const RegistryError&) {
    return false;
  }
}

bool MachineServiceManager::Stop(const std::string& name) {
  if (!ValidName(name)) return false;
  try {
    if (!registry_.KeyExists(RootKey::LocalMachine, ServiceKey(name))) return false;
    std::optional<Run> run = LiveRun(name);
    // Not running, or already asked: the control is not accepted.
    if (!run || run->stopRequestedMs != 0) return false;
    if (kill(run->pid, SIGTERM) != 0) return false;
    run->stopRequestedMs = NowMs();
    if (run->stopRequestedMs == 0) run->stopRequestedMs = 1;
    WriteRun(name, *run);
    return true;
  } catch (const RegistryError&) {
    return false;
  }
}

std::optional<ServiceStatus> MachineServiceManager::Query(const std::string& name) {
  if (!ValidName(name)) return std::nullopt;
  try {
    if (!registry_.KeyExists(RootKey::LocalMachine, ServiceKey(name))) return std::nullopt;
    return StatusOf(name);
  } catch (const RegistryError&) {
    return std::nullopt;
  }
}

bool MachineServiceManager::Delete(const std::string& name) {
  if (!ValidName(name)) return false;
  try {
    std::string key = ServiceKey(name);
    if (!registry_.KeyExists(RootKey::LocalMachine, key) || MarkedForDeletion(name)) return false;
    if (LiveRun(name)) {
      // Windows keeps the registration of a running service until it stops.
      registry_.WriteValue(RootKey::LocalMachine, key, "DeleteFlag", RegistryValue::Dword(1));
      return true;
    }
    ForgetRun(name);
    return registry_.DeleteKeyTree(RootKey::LocalMachine, key);
  } catch (const RegistryError&) {
    return false;
  }
}

std::unique_ptr<ServiceManager> MakeMachineServiceManager(const Machine& machine,
                                                          Registry& registry) {
  return std::make_unique<MachineServiceManager>(machine, registry);
}

}  // namespace kestrova::platform
