// The service program's side of the service control manager. A program
// started by the manager connects to it within its first seconds
// (StartServiceCtrlDispatcherW, on a thread of its own, so that the
// program's main thread goes on with its work) and reports itself running;
// the stop control sets the program's flag and is reported as stop pending,
// then stopped once the flag is seen. Started from a terminal instead, the
// connection fails at once and only the terminal's interrupt stops it.
#include "platform/service_stop.h"

#include <windows.h>

#include <atomic>
#include <thread>

#include "platform/win32/stop_request.h"

namespace kestrova::platform {
namespace {

// The process's own, never destroyed: the stop control may come at any
// moment until the process ends. g_listening tells whether the program asked
// for the flag (a program that did not is ended by a close request instead).
std::atomic<bool> g_stop{false};
std::atomic<bool> g_listening{false};
SERVICE_STATUS_HANDLE g_statusHandle = nullptr;
HANDLE g_stopEvent = nullptr;  // set with the flag, so ServiceMain wakes at once

// How long the manager is told to wait for the program to end after the
// stop control; the program looks at its flag far more often.
constexpr DWORD kStopWaitHintMs = 3000;

void Report(DWORD state, DWORD checkPoint) {
  if (!g_statusHandle) return;
  SERVICE_STATUS status{};
  status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
  status.dwCurrentState = state;
  status.dwControlsAccepted =
      state == SERVICE_RUNNING ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN : 0;
  status.dwWin32ExitCode = NO_ERROR;
  status.dwCheckPoint = checkPoint;
  status.dwWaitHint = state == SERVICE_STOP_PENDING ? kStopWaitHintMs : 0;
  SetServiceStatus(g_statusHandle, &status);
}

DWORD WINAPI OnControl(DWORD control, DWORD, void*, void*) {
  switch (control) {
    case SERVICE_CONTROL_STOP:
    case SERVICE_CONTROL_SHUTDOWN:
      Report(SERVICE_STOP_PENDING, 1);
      RequestStop();
      return NO_ERROR;
    case SERVICE_CONTROL_INTERROGATE:
      return NO_ERROR;
    default:
      return ERROR_CALL_NOT_IMPLEMENTED;
  }
}

void WINAPI ServiceMain(DWORD, wchar_t**) {
  g_statusHandle = RegisterServiceCtrlHandlerExW(L"", OnControl, nullptr);
  if (!g_statusHandle) return;
  Report(SERVICE_RUNNING, 0);
  WaitForSingleObject(g_stopEvent, INFINITE);
  // The program's main thread sees its flag within its next look and ends.
  Report(SERVICE_STOPPED, 0);
}

BOOL WINAPI OnConsoleControl(DWORD event) {
  // Ctrl+C, Ctrl+Break and the closing of the terminal: the program ends
  // its work as on the stop control.
  (void)event;
  return RequestStop() ? TRUE : FALSE;
}

void Dispatch() {
  // An own-process service: the name in the table is not looked at.
  wchar_t name[] = L"";
  SERVICE_TABLE_ENTRYW table[] = {{name, ServiceMain}, {nullptr, nullptr}};
  StartServiceCtrlDispatcherW(table);  // fails at once outside the manager
}

}  // namespace

bool RequestStop() {
  if (!g_listening) return false;
  g_stop = true;
  if (g_stopEvent) SetEvent(g_stopEvent);
  return true;
}

std::atomic<bool>& FlagOnStopControl() {
  if (g_listening.exchange(true)) return g_stop;  // connected once per process
  SetConsoleCtrlHandler(OnConsoleControl, TRUE);
  g_stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread(Dispatch).detach();
  return g_stop;
}

}  // namespace kestrova::platform
