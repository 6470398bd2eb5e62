// Test support: the test process's own environment variables set and
// removed, where the product reads them through platform/environment.h.
#pragma once

#include <string>

namespace kestrova::testing_support {

/// Sets the environment variable NAME to VALUE (UTF-8) for this process.
void SetEnvironment(const std::string& name, const std::string& value);

/// Removes the environment variable NAME from this process.
void UnsetEnvironment(const std::string& name);

}  // namespace kestrova::testing_support
