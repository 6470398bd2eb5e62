// The local time zone as the program's date conversions find it.
#pragma once

namespace kestrova::platform {

/// Names the host's own zone file for the rest of the program when no zone
/// is named, so that the C library reads it once instead of looking it up
/// again on every date conversion (opening an archive converts each
/// entry's date: 2000 look-ups for an archive of 2000 entries, on the path
/// of every build of a quote file). The zone is the same as before.
/// Called first in main, before any thread starts; the programs it starts
/// inherit the same zone.
void SettleLocalTimeZone();

}  // namespace kestrova::platform
