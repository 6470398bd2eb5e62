// Makers of the real facilities on the current machine, one per facility;
// each is defined beside its implementation.
#pragma once

#include <memory>

#include "platform/machine.h"

namespace kestrova::platform {

class Registry;
class Processes;
class WindowSystem;
class ServiceManager;
class ProgramRunner;
class SystemClock;
class UserInteraction;

/// The hive files of MACHINE; sets up a new machine root on first use.
std::unique_ptr<Registry> MakeMachineRegistry(const Machine& machine);
std::unique_ptr<Processes> MakeHostProcesses();
/// The machine's window table, with the windows of the X display behind it
/// when one is reachable (machine_windows.h).
std::unique_ptr<WindowSystem> MakeHostWindowSystem();
std::unique_ptr<ServiceManager> MakeMachineServiceManager(const Machine& machine,
                                                          Registry& registry);
std::unique_ptr<ProgramRunner> MakeHostProgramRunner(const Machine& machine);
std::unique_ptr<SystemClock> MakeHostClock();
/// The person, or with KESTROVA_ASSUME set the fixed answers
/// (user_interaction.h); a host with no boxes of its own answers as the
/// setting says (no when it is unset).
std::unique_ptr<UserInteraction> MakeHostUserInteraction();

}  // namespace kestrova::platform
