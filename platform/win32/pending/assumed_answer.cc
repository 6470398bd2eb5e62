#include <cstdlib>
#include <cstring>

#include "platform/user_interaction.h"

namespace kestrova::platform {

int AssumedAnswerFromEnvironment() {
  const char* value = std::getenv("KESTROVA_ASSUME");
  if (!value) return -1;
  if (std::strcmp(value, "yes") == 0) return 1;
  if (std::strcmp(value, "no") == 0) return 0;
  return -1;
}

}  // namespace kestrova::platform
