/*
 * Turns the command line into a run mode and lets an environment variable replace the waits
 * between updates.
 */
#include "tools/aktualizator/run_mode.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/environment.h"

namespace kestrova::aktualizator {

std::optional<RunMode> RunModeFromArguments(const std::vector<std::string>& args) {
  if (args.empty()) return RunMode::Once;
  if (args.size() != 1) return std::nullopt;
  std::string word;
  // Blanks are dropped anywhere in the argument and letters raised, so " sleep_off" becomes
  // "SLEEP_OFF".
  for (char c : args[0]) {
    if (c != ' ' && c != '\t')
      word += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  if (word == "SLEEP_OFF") return RunMode::Once;
  if (word == "SLEEP") return RunMode::Repeat;
  return std::nullopt;
}

std::chrono::milliseconds EffectiveWait(std::chrono::milliseconds wait) {
  const std::optional<std::string> text = platform::EnvironmentValue(kWaitOverride);
  if (!text) return wait;
  char* end = nullptr;
  const long long value = std::strtoll(text->c_str(), &end, 10);
  // Trailing text, as in "500ms", or a negative number keeps the given wait; 0 is accepted and
  // means no delay.
  if (*end != '\0' || value < 0) return wait;
  return std::chrono::milliseconds(value);
}

}  // namespace kestrova::aktualizator
