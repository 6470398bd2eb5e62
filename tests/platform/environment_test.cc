/*
 * Sets one environment variable to nothing, to an empty text and to a word in turn, and compares
 * what the two lookup functions say about it each time.
 */
#include "platform/environment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace kestrova::platform {
namespace {

// An empty value counts as unset for EnvironmentValue, as set for
// EnvironmentHas.
TEST(EnvironmentTest, AnEmptyValueIsSetButHasNoValue) {
  const char* name = "KESTROVA_ENVIRONMENT_TEST";
  struct Case {
    const char* value;  // nullptr: unset
    bool has;
    std::optional<std::string> read;
  };
  const Case cases[] = {
      {nullptr, false, std::nullopt},
      {"", true, std::nullopt},
      {"yes", true, std::string("yes")},
  };
  for (const Case& c : cases) {
    if (c.value) {
      // ASSERT stops the test here, because the lookups below mean nothing if the variable was not
      // changed.
      ASSERT_EQ(setenv(name, c.value, 1), 0);
    } else {
      ASSERT_EQ(unsetenv(name), 0);
    }
    EXPECT_EQ(EnvironmentHas(name), c.has) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(EnvironmentValue(name), c.read) << (c.value ? c.value : "(unset)");
  }
  unsetenv(name);
}

}  // namespace
}  // namespace kestrova::platform
