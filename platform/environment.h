// The process environment, read through the platform like every other
// host facility.
#pragma once

#include <optional>
#include <string>

namespace kestrova::platform {

/// The value of the environment variable NAME; nullopt when it is unset or
/// empty.
std::optional<std::string> EnvironmentValue(const char* name);

}  // namespace kestrova::platform
