#include "platform/time_zone.h"

namespace kestrova::platform {

// The Windows C library takes the zone from the system once; nothing to
// settle.
void SettleLocalTimeZone() {}

}  // namespace kestrova::platform
