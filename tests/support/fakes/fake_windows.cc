/*
 * Simulates top-level windows as a list that tests fill through Add and the code under test
 * searches, closes and queries by handle. Handles from Add count upwards and are not reused, so a
 * closed window's handle stays invalid.
 */
#include "support/fakes/fake_windows.h"

#include <algorithm>
#include <cctype>

namespace kestrova::platform {

WindowHandle FakeWindowSystem::Add(const std::string& className, uint32_t pid,
                                   bool closesOnRequest) {
  WindowHandle handle = next_++;
  windows.push_back({handle, className, pid, closesOnRequest});
  return handle;
}

// Returns the first match in list order, so of two windows with the same class the one added
// earlier is found until it closes.
std::optional<WindowHandle> FakeWindowSystem::FindWindowByClass(const std::string& className) {
  searched.push_back(className);
  // Window classes are compared without regard to case, as FindWindowW does.
  for (const auto& w : windows) {
    if (w.className.size() == className.size() &&
        std::equal(
            w.className.begin(), w.className.end(), className.begin(),
            [](unsigned char a, unsigned char b) { return std::tolower(a) == std::tolower(b); })) {
      return w.handle;
    }
  }
  return std::nullopt;
}

void FakeWindowSystem::SendCloseRequest(WindowHandle window, int timeoutMs) {
  closeRequests.push_back({window, timeoutMs});
  // A willing window goes at once, without waiting for the timeout; for an unknown handle the
  // request is recorded and nothing is removed.
  windows.erase(
      std::remove_if(windows.begin(), windows.end(),
                     [window](const Window& w) { return w.handle == window && w.closesOnRequest; }),
      windows.end());
}

bool FakeWindowSystem::IsWindow(WindowHandle window) {
  return std::any_of(windows.begin(), windows.end(),
                     [window](const Window& w) { return w.handle == window; });
}

uint32_t FakeWindowSystem::WindowProcessId(WindowHandle window) {
  for (const auto& w : windows) {
    if (w.handle == window) return w.pid;
  }
  return 0;
}

}  // namespace kestrova::platform
