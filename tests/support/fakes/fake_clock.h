// A clock for tests whose time moves only when the program sleeps.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/system_clock.h"

namespace kestrova::platform {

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
