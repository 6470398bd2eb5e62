#include "platform/emulated/host_clock.h"

#include <unistd.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/real_facilities.h"

namespace kestrova::platform {

void HostClock::Beep() {
  // The bell is all a terminal has; a failed write is of no consequence.
  [[maybe_unused]] ssize_t written = write(STDERR_FILENO, "\a", 1);
}

uint32_t HostClock::TickCount() {
  auto now = std::chrono::steady_clock::now().time_since_epoch();
  // GetTickCount wraps after 49.7 days; the truncation gives the same wrap.
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

void HostClock::Sleep(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

std::unique_ptr<SystemClock> MakeHostClock() { return std::make_unique<HostClock>(); }

}  // namespace kestrova::platform
