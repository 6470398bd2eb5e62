// The service program's side of the stop control: the request to stop
// reaches the running program as a flag it looks at, never as an end in the
// middle of its work.
#pragma once

#include <atomic>

namespace kestrova::platform {

/// From now on the stop control of the service (SIGTERM here) and an
/// interrupt from the terminal set STOP instead of ending the process. STOP
/// must live as long as the process.
void SetFlagOnStopControl(std::atomic<bool>& stop);

}  // namespace kestrova::platform
