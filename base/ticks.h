// The tick count the setup times its steps and waits with.
#pragma once

#include <cstdint>

namespace kestrova::base {

/// Milliseconds since an arbitrary start from the clock of the facilities in
/// use, wrapping at 2^32 as GetTickCount does; 0 when there is no clock.
uint32_t Ticks();

}  // namespace kestrova::base
