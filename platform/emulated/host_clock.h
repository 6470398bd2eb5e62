// The host's clock behind SystemClock.
#pragma once

#include <cstdint>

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

}  // namespace kestrova::platform
