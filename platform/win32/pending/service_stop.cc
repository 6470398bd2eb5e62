#include "platform/service_stop.h"

#include "platform/win32/windows_api.h"

namespace kestrova::platform {
namespace {

std::atomic<std::atomic<bool>*> g_stopFlag{nullptr};

BOOL WINAPI OnConsoleControl(DWORD) {
  if (std::atomic<bool>* stop = g_stopFlag.load()) *stop = true;
  return TRUE;
}

}  // namespace

// Only the console's Ctrl+C and close events: the service manager's stop
// control comes with the service side of the facilities.
void SetFlagOnStopControl(std::atomic<bool>& stop) {
  g_stopFlag = &stop;
  ::SetConsoleCtrlHandler(OnConsoleControl, TRUE);
}

}  // namespace kestrova::platform
