#include "platform/registry.h"

#include <memory>

#include "platform/real_facilities.h"
#include "platform/win32/pending/pending.h"

namespace kestrova::platform {

std::unique_ptr<Registry> MakeMachineRegistry(const Machine&) {
  win32::NotInWindowsBuild("The registry");
}

}  // namespace kestrova::platform
