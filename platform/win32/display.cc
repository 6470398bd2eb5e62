#include "platform/display.h"

#include "platform/win32/windows_api.h"

namespace kestrova::platform {

// A program of an interactive desktop has its windows shown; a service
// (session 0) or a program with no desktop has none to show them on.
bool HasDisplay() {
  HDESK desktop = ::OpenInputDesktop(0, FALSE, DESKTOP_READOBJECTS);
  if (desktop == nullptr) return false;
  ::CloseDesktop(desktop);
  return ::GetSystemMetrics(SM_CXSCREEN) > 0;
}

}  // namespace kestrova::platform
