// The window system behind WindowSystem when no X display is reachable: none
// at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/processes.h"

namespace kestrova::platform {

/// A machine without a display: no window of any class exists.
class NoWindows : public WindowSystem {
 public:
  std::optional<WindowHandle> FindWindowByClass(const std::string&) override {
    return std::nullopt;
  }
  void SendCloseRequest(WindowHandle, int) override {}
  bool IsWindow(WindowHandle) override { return false; }
  uint32_t WindowProcessId(WindowHandle) override { return 0; }
};

}  // namespace kestrova::platform
