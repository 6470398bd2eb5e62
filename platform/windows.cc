/*
 * Chooses the window system: X11 when it is built in and a display opens, otherwise one without
 * windows.
 */
#include "platform/windows.h"

#include <memory>

#include "platform/real_facilities.h"
#ifdef KESTROVA_HAVE_X11
#include "platform/x11_windows.h"
#endif

namespace kestrova::platform {

std::unique_ptr<WindowSystem> MakeHostWindowSystem() {
#ifdef KESTROVA_HAVE_X11
  if (auto x11 = MakeX11WindowSystem()) return x11;
#endif
  return std::make_unique<NoWindows>();
}

}  // namespace kestrova::platform
