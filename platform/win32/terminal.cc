#include "platform/terminal.h"

#include "platform/win32/windows_api.h"

namespace kestrova::platform {

bool StandardErrorIsTerminal() {
  HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  return error != nullptr && error != INVALID_HANDLE_VALUE && ::GetConsoleMode(error, &mode) != 0;
}

}  // namespace kestrova::platform
