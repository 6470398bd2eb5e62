#include "platform/processes.h"

#include <memory>

#include "platform/real_facilities.h"
#include "platform/win32/pending/pending.h"

namespace kestrova::platform {

std::unique_ptr<Processes> MakeHostProcesses() { win32::NotInWindowsBuild("The process list"); }

}  // namespace kestrova::platform
