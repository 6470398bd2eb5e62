#include "platform/facilities.h"

#include <memory>
#include <mutex>

#include "platform/machine.h"
#include "platform/processes.h"
#include "platform/program_runner.h"
#include "platform/real_facilities.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/shell_links.h"
#include "platform/system_clock.h"
#include "platform/user_interaction.h"

namespace kestrova::platform {
namespace {

struct RealFacilities {
  std::unique_ptr<Registry> registry;
  std::unique_ptr<Processes> processes;
  std::unique_ptr<WindowSystem> windows;
  std::unique_ptr<ServiceManager> services;
  std::unique_ptr<ProgramRunner> programs;
  std::unique_ptr<UserInteraction> user;
  std::unique_ptr<SystemClock> clock;
  std::unique_ptr<ShellLinks> shellLinks;
};

std::once_flag g_once;
// Never deleted, so the pointers in g_current to the real objects stay valid until the process
// ends.
RealFacilities* g_real = nullptr;
// The facilities in force; read and swapped under the lock.
std::mutex g_current_mutex;
Facilities g_current;

void MakeReal() {
  g_real = new RealFacilities();
  const Machine machine = Machine::Current();
  g_real->registry = MakeMachineRegistry(machine);
  g_real->processes = MakeHostProcesses();
  g_real->windows = MakeHostWindowSystem();
  if (g_real->registry) {
    g_real->services = MakeMachineServiceManager(machine, *g_real->registry);
  }
  g_real->programs = MakeHostProgramRunner(machine);
  g_real->user = MakeHostUserInteraction();
  g_real->clock = MakeHostClock();
  g_real->shellLinks = std::make_unique<MachineShellLinks>();
  std::lock_guard lock(g_current_mutex);
  g_current = {g_real->registry.get(), g_real->processes.get(), g_real->windows.get(),
               g_real->services.get(), g_real->programs.get(),  g_real->user.get(),
               g_real->clock.get(),    g_real->shellLinks.get()};
}

Facilities& InForce() {
  std::call_once(g_once, MakeReal);
  return g_current;
}

}  // namespace

Facilities Os() {
  // InForce must run before the lock is taken: on first use MakeReal locks the same non-recursive
  // mutex, and holding it here would deadlock.
  Facilities& current = InForce();
  std::lock_guard lock(g_current_mutex);
  return current;
}

ScopedFacilities::ScopedFacilities(const Facilities& r) {
  Facilities& now = InForce();
  std::lock_guard lock(g_current_mutex);
  // The whole set is saved, so the destructor also undoes changes made to members that were not
  // replaced here.
  saved_ = now;
  if (r.registry) now.registry = r.registry;
  if (r.processes) now.processes = r.processes;
  if (r.windows) now.windows = r.windows;
  if (r.services) now.services = r.services;
  if (r.programs) now.programs = r.programs;
  if (r.user) now.user = r.user;
  if (r.clock) now.clock = r.clock;
  if (r.shellLinks) now.shellLinks = r.shellLinks;
}

ScopedFacilities::~ScopedFacilities() {
  Facilities& now = InForce();
  std::lock_guard lock(g_current_mutex);
  now = saved_;
}

}  // namespace kestrova::platform
