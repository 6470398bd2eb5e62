/*
 * Looks the clock up at each call, so none is cached here.
 */
#include "base/ticks.h"

#include "platform/facilities.h"
#include "platform/system_clock.h"

namespace kestrova::base {

uint32_t Ticks() {
  platform::SystemClock* clock = platform::Os().clock;
  return clock ? clock->TickCount() : 0;
}

}  // namespace kestrova::base
