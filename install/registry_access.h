// The registry the installation steps write to.
#pragma once

#include "platform/registry.h"

namespace kestrova::install {

/// The registry of the facilities in use; RegistryError when there is none.
platform::Registry& TheRegistry();

}  // namespace kestrova::install
