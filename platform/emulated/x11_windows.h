// Top-level windows of the X display, found by the class part of WM_CLASS.
// Built only where the X11 library was found.
#pragma once

#include <memory>

#include "platform/processes.h"

namespace kestrova::platform {

/// The windows of the display named by DISPLAY; nullptr when none can be
/// opened.
std::unique_ptr<WindowSystem> MakeX11WindowSystem();

}  // namespace kestrova::platform
