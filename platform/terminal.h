// Whether the program's own output goes to a person at a terminal.
#pragma once

namespace kestrova::platform {

/// True when the standard error stream is a terminal (not a file or pipe).
bool StandardErrorIsTerminal();

}  // namespace kestrova::platform
