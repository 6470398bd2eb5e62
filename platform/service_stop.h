// The service program's side of the stop control: the request to stop
// reaches the running program as a flag it looks at, never as an end in the
// middle of its work.
#pragma once

#include <atomic>

namespace kestrova::platform {

/// From now on the stop control of the service (SIGTERM here) and an
/// interrupt from the terminal set the flag returned instead of ending the
/// process. A signal may come at any moment until the process ends, so the
/// flag is the process's own, kept here, not the program's; the program may
/// set it too (a close request to its window).
std::atomic<bool>& FlagOnStopControl();

}  // namespace kestrova::platform
