/*
 * Changes the test process's own environment, which children started later inherit; setting
 * replaces an existing value.
 */
#include "support/test_environment.h"

#include <stdlib.h>

namespace kestrova::testing_support {

void SetEnvironment(const std::string& name, const std::string& value) {
  setenv(name.c_str(), value.c_str(), 1);
}

void UnsetEnvironment(const std::string& name) { unsetenv(name.c_str()); }

}  // namespace kestrova::testing_support
