#include "platform/emulated/windows.h"

#include <memory>

#include "platform/machine_windows.h"
#include "platform/real_facilities.h"
#ifdef KESTROVA_HAVE_X11
#include "platform/emulated/x11_windows.h"
#endif

namespace kestrova::platform {

std::unique_ptr<WindowSystem> MakeHostWindowSystem() {
  std::unique_ptr<WindowSystem> display;
#ifdef KESTROVA_HAVE_X11
  display = MakeX11WindowSystem();
#endif
  return MakeMachineWindowSystem(std::move(display));
}

}  // namespace kestrova::platform
