// AktKVSRV.exe, the updater service of Kestrova PRO.
//
//   AktKVSRV /install [/silent]   registers the service "kVUpd_SVC" with this
//                                 program as its image, started automatically
//   AktKVSRV /uninstall [/silent] deletes the registration
//   AktKVSRV                      runs as the service: until the stop control
//                                 (or a close request to its window) arrives
//
// While it runs the service only waits; the data updater does the work.

#include <atomic>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/facilities.h"
#include "platform/file_system.h"
#include "platform/host_file.h"
#include "platform/machine.h"
#include "platform/machine_services.h"
#include "platform/machine_windows.h"
#include "platform/registry.h"
#include "platform/service_stop.h"
#include "platform/services.h"
#include "tools/aktkvsrv/service_identity.h"
#include "tools/aktkvsrv/service_window.h"

namespace kestrova::aktkvsrv {
namespace {

/// This program's own file as a Windows path of the machine.
std::string OwnImagePath() {
  const std::optional<platform::NativePath> self = platform::RunningExecutable();
  if (!self) return {};
  return platform::Machine::Current().WindowsPath(*self);
}

int Install(bool silent) {
  platform::ServiceManager& services = *platform::Os().services;
  // The manager's command line: the program quoted, so that a folder with
  // blanks never lets Windows run a shorter program ("C:\\Program.exe").
  const std::string self = OwnImagePath();
  const std::string image = self.empty() ? std::string() : "\"" + self + "\"";
  bool done = !image.empty() && services.OpenManager(true) &&
              services.Create(kServiceName, kDisplayName, image, platform::kServiceWin32OwnProcess,
                              platform::kServiceAutoStart);
  // An automatic service runs from its registration on, not only from the
  // machine's next start: the data stays current right after the setup.
  if (done) services.Start(kServiceName);
  if (!silent) {
    std::cout << (done ? "Zainstalowano usługę " : "Nie można zainstalować usługi ") << kDisplayName
              << "\n";
  }
  return done ? 0 : 1;
}

/// Asks the service to stop and waits at most 10 s for it to end.
void StopAndWait(platform::ServiceManager& services) {
  std::optional<platform::ServiceStatus> status = services.Query(kServiceName);
  if (!status || status->state == platform::ServiceState::Stopped) return;
  services.Stop(kServiceName);
  for (int waited = 0; waited < 10000; waited += 50) {
    status = services.Query(kServiceName);
    if (!status || status->state == platform::ServiceState::Stopped) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

int Uninstall(bool silent) {
  platform::ServiceManager& services = *platform::Os().services;
  bool done = services.OpenManager(true);
  // A running service is stopped first, so that its registration goes at
  // once rather than when it ends by itself.
  if (done) StopAndWait(services);
  done = done && services.Delete(kServiceName);
  if (!silent) {
    std::cout << (done ? "Usunięto usługę " : "Nie można usunąć usługi ") << kDisplayName << "\n";
  }
  return done ? 0 : 1;
}

int RunService() {
  std::atomic<bool>& stop = platform::FlagOnStopControl();
  // The service's window in the machine's window table, with a display or
  // without one; a close request without a display arrives as SIGTERM.
  const platform::WindowRegistration registration =
      platform::WindowRegistration::Register(kWindowClass);
  std::unique_ptr<ServiceWindow> window = OpenServiceWindow();
  while (!stop) {
    if (window) window->Pump(stop);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return 0;
}

}  // namespace

#ifndef KESTROVA_HAVE_X11
std::unique_ptr<ServiceWindow> OpenServiceWindow() { return nullptr; }
#endif

}  // namespace kestrova::aktkvsrv

int main(int argc, char** argv) {
  using namespace kestrova::aktkvsrv;
  bool install = false, uninstall = false, silent = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    for (char& c : arg) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (arg == "/install" || arg == "-install")
      install = true;
    else if (arg == "/uninstall" || arg == "-uninstall")
      uninstall = true;
    else if (arg == "/silent" || arg == "-silent")
      silent = true;
  }
  try {
    if (install) return Install(silent);
    if (uninstall) return Uninstall(silent);
    return RunService();
  } catch (const std::exception& e) {
    if (!silent) std::cerr << "AktKVSRV: " << e.what() << "\n";
    return 1;
  }
}
