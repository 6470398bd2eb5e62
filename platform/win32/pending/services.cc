#include "platform/services.h"

#include <memory>

#include "platform/real_facilities.h"
#include "platform/win32/pending/pending.h"

namespace kestrova::platform {

std::unique_ptr<ServiceManager> MakeMachineServiceManager(const Machine&, Registry&) {
  win32::NotInWindowsBuild("The service control manager");
}

}  // namespace kestrova::platform
