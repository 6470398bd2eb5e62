/*
 * Reads the process environment with two notions of presence: EnvironmentValue treats a variable
 * set to empty text as absent, EnvironmentHas counts it.
 */
#include "platform/environment.h"

#include <cstdlib>

namespace kestrova::platform {

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

bool EnvironmentHas(const char* name) { return std::getenv(name) != nullptr; }

std::string SystemCertificateFolder() { return "/etc/ssl/certs"; }

}  // namespace kestrova::platform
