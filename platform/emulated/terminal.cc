#include "platform/terminal.h"

#include <unistd.h>

namespace kestrova::platform {

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace kestrova::platform
