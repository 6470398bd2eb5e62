// A window system for tests: windows held in a list.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/processes.h"

namespace kestrova::platform {

/// Windows held in a list; records the classes looked for and the close
/// requests sent.
class FakeWindowSystem : public WindowSystem {
 public:
  struct Window {
    WindowHandle handle = 0;
    std::string className;
    uint32_t pid = 0;
    bool closesOnRequest = true;  // false: the window ignores the request
  };
  struct CloseRequest {
    WindowHandle handle;
    int timeoutMs;
  };

  /// Adds a window and returns its handle.
  WindowHandle Add(const std::string& className, uint32_t pid, bool closesOnRequest = true);

  std::optional<WindowHandle> FindWindowByClass(const std::string& className) override;
  void SendCloseRequest(WindowHandle window, int timeoutMs) override;
  bool IsWindow(WindowHandle window) override;
  uint32_t WindowProcessId(WindowHandle window) override;

  std::vector<Window> windows;
  std::vector<std::string> searched;
  std::vector<CloseRequest> closeRequests;

 private:
  WindowHandle next_ = 0x1000;
};

}  // namespace kestrova::platform
