// The process environment, read through the platform like every other
// host facility.
#pragma once

#include <optional>
#include <string>

namespace kestrova::platform {

/// The value of the environment variable NAME; nullopt when it is unset or
/// empty.
std::optional<std::string> EnvironmentValue(const char* name);

/// True when the environment variable NAME is set, even to an empty value.
bool EnvironmentHas(const char* name);

/// The folder of the system's trusted certificate authorities (hashed PEM
/// files), where a TLS client looks besides a file of extra authorities.
std::string SystemCertificateFolder();

}  // namespace kestrova::platform
