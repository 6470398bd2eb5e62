// Whether this session has a display to show windows on.
#pragma once

namespace kestrova::platform {

/// True when a window can be shown: a Wayland display is named, or the X
/// display named by DISPLAY can be opened.
bool HasDisplay();

}  // namespace kestrova::platform
