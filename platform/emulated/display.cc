/*
 * A non-empty WAYLAND_DISPLAY settles the answer unprobed; DISPLAY is tested by making a window
 * system, or taken at its word without KESTROVA_HAVE_X11.
 */
#include "platform/display.h"

#include <cstdlib>

#ifdef KESTROVA_HAVE_X11
#include "platform/emulated/x11_windows.h"
#endif

namespace kestrova::platform {

bool HasDisplay() {
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if (wayland && *wayland) return true;
  const char* x = std::getenv("DISPLAY");
  if (!x || !*x) return false;
#ifdef KESTROVA_HAVE_X11
  return MakeX11WindowSystem() != nullptr;
#else
  return true;
#endif
}

}  // namespace kestrova::platform
