// The one way a request to stop reaches a program of the product on
// Windows: the service's stop control, the terminal's interrupt and the
// close request to the program's window all end up here.
#pragma once

namespace kestrova::platform {

/// Sets the flag FlagOnStopControl returns; false when the program never
/// asked for it (it then ends as it would on an interrupt).
bool RequestStop();

}  // namespace kestrova::platform
