#include <memory>

#include "platform/processes.h"
#include "platform/real_facilities.h"
#include "platform/win32/pending/pending.h"

namespace kestrova::platform {

std::unique_ptr<WindowSystem> MakeHostWindowSystem() { win32::NotInWindowsBuild("The windows"); }

}  // namespace kestrova::platform
