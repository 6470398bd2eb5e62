#include "install/service_control.h"

#include <algorithm>
#include <optional>

#include "base/ticks.h"
#include "platform/facilities.h"
#include "platform/program_runner.h"
#include "platform/services.h"
#include "platform/system_clock.h"

namespace kestrova::install {
namespace {

namespace pf = kestrova::platform;
using pf::ServiceState;

void SleepMs(uint32_t ms) {
  if (pf::SystemClock* clock = pf::Os().clock) clock->Sleep(ms);
}

// The service NAME on a manager opened with the rights asked; nullptr when
// either cannot be opened.
pf::ServiceManager* OpenService(const std::string& name, bool allAccess) {
  pf::ServiceManager* services = pf::Os().services;
  if (!services || !services->OpenManager(allAccess) || !services->Exists(name)) return nullptr;
  return services;
}

}  // namespace

bool Zatrzymajusluge(const std::string& name) {
  pf::ServiceManager* services = OpenService(name, false);
  if (!services) return false;
  std::optional<pf::ServiceStatus> status;
  if (services->Stop(name)) {
    status = services->Query(name);
    const uint32_t start = base::Ticks();
    while (status && status->state != ServiceState::Stopped) {
      // A service that keeps its check point in a pending state would hold
      // the setup for ever; past the limit it counts as not stopped.
      if (base::Ticks() - start >= kServiceStopLimitMs) break;
      const uint32_t checkPoint = status->checkPoint;
      SleepMs(std::max<uint32_t>(status->waitHintMs, 1));
      std::optional<pf::ServiceStatus> next = services->Query(name);
      if (!next) break;
      status = next;
      if (next->checkPoint < checkPoint) break;
    }
  } else {
    // A refused control still tells the state, as ControlService reports
    // it for a service that is not running.
    status = services->Query(name);
  }
  return status && status->state == ServiceState::Stopped;
}

void UsunUsluge(const std::string& name) {
  pf::ServiceManager* services = OpenService(name, true);
  if (!services) return;
  services->Stop(name);
  services->Delete(name);
}

int StanUslugi(const std::string& displayName) {
  pf::ServiceManager* services = pf::Os().services;
  if (!services || !services->OpenManager(true)) return 0;
  int state = 0;
  for (const pf::ServiceInfo& service : services->Enumerate()) {
    if (service.displayName == displayName) state = static_cast<int>(service.status.state);
  }
  return state;
}

void UruchomUsluge(const std::string& name) {
  if (pf::ServiceManager* services = OpenService(name, true)) services->Start(name);
}

void EndOfDownloadSteps(const std::string& katalogExe, const std::function<void()>& closeDatabase) {
  if (closeDatabase) closeDatabase();
  pf::ProgramRunner* programs = pf::Os().programs;
  if (!programs) return;
  programs->SetCurrentDirectory(katalogExe);
  if (StanUslugi(kServiceDisplayName) != 0) {
    UruchomUsluge(kServiceName);
  } else {
    programs->WinExec(kServiceRegistration, pf::ShowState::Hidden);
  }
}

}  // namespace kestrova::install
