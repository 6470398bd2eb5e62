// The host's clock behind SystemClock, and a fake whose time moves only when
// the program sleeps.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/system_clock.h"

namespace kestrova::platform {

/// Beep rings the terminal bell on standard error; the tick count is the
/// monotonic clock in milliseconds.
class HostClock : public SystemClock {
 public:
  void Beep() override;
  uint32_t TickCount() override;
  void Sleep(uint32_t milliseconds) override;
};

/// Records beeps and sleeps; Sleep advances the tick count at once.
class FakeClock : public SystemClock {
 public:
  void Beep() override { ++beeps; }
  uint32_t TickCount() override { return ticks; }
  void Sleep(uint32_t milliseconds) override {
    sleeps.push_back(milliseconds);
    ticks += milliseconds;
  }

  int beeps = 0;
  uint32_t ticks = 0;
  std::vector<uint32_t> sleeps;
};

}  // namespace kestrova::platform
