#include "app/setup_lock.h"

#include <cstdlib>
#include <string>

#include "platform/environment.h"

namespace kestrova::app {

uint32_t SetupWaitMs() {
  if (std::optional<std::string> text = platform::EnvironmentValue("KESTROVA_TEST_SETUP_WAIT_MS")) {
    const long ms = std::atol(text->c_str());
    if (ms > 0) return static_cast<uint32_t>(ms);
  }
  return kSetupWaitMs;
}

std::optional<platform::InstanceLock> WaitForOtherSetups() {
  return platform::InstanceLock::Acquire("Instalator", SetupWaitMs());
}

}  // namespace kestrova::app
