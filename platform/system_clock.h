// Beep, tick count and sleep.
#pragma once

#include <cstdint>

namespace kestrova::platform {

class SystemClock {
 public:
  virtual ~SystemClock() = default;
  virtual void Beep() = 0;
  /// Milliseconds since an arbitrary start, wrapping at 2^32 as GetTickCount does.
  virtual uint32_t TickCount() = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
};

}  // namespace kestrova::platform
