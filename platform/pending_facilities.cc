// Facilities not yet available on this host: each maker answers "none" until
// its implementation lands beside its header.
#include "platform/real_facilities.h"

#include "platform/processes.h"
#include "platform/program_runner.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/system_clock.h"

namespace kestrova::platform {

std::unique_ptr<Registry> MakeMachineRegistry(const Machine&) { return nullptr; }
std::unique_ptr<Processes> MakeHostProcesses() { return nullptr; }
std::unique_ptr<WindowSystem> MakeHostWindowSystem() { return nullptr; }
std::unique_ptr<ServiceManager> MakeMachineServiceManager(const Machine&, Registry&) {
  return nullptr;
}
std::unique_ptr<ProgramRunner> MakeHostProgramRunner(const Machine&) { return nullptr; }
std::unique_ptr<SystemClock> MakeHostClock() { return nullptr; }

}  // namespace kestrova::platform
