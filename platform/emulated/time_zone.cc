#include "platform/time_zone.h"

#include <cstdlib>

namespace kestrova::platform {

// With no TZ the C library stands for "/etc/localtime" and checks that file
// again on each conversion; a TZ naming that same file is read once.
void SettleLocalTimeZone() { ::setenv("TZ", ":/etc/localtime", 0); }

}  // namespace kestrova::platform
