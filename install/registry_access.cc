/*
 * Reports a missing registry as RegistryError, so callers handle it in the same catch as a failed
 * access.
 */
#include "install/registry_access.h"

#include "platform/facilities.h"

namespace kestrova::install {

platform::Registry& TheRegistry() {
  platform::Registry* registry = platform::Os().registry;
  if (!registry) throw platform::RegistryError("No registry on this machine");
  return *registry;
}

}  // namespace kestrova::install
