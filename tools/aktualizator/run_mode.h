// How the updater was started: " SLEEP_OFF" (the setup's finish page)
// updates once and ends; "SLEEP" (the autostart entry) waits, updates and
// repeats every ReCheckInterval until it is ended.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kestrova::aktualizator {

enum class RunMode { Once, Repeat };

/// The mode the arguments ask for. The parameter is compared without its
/// surrounding blanks and letter case; no argument at all (the program
/// group's shortcut) updates once. Nothing for any other argument.
std::optional<RunMode> RunModeFromArguments(const std::vector<std::string>& args);

/// The wait before the first update in the repeating mode, so that the
/// session started by the autostart entry settles first.
inline constexpr std::chrono::milliseconds kStartDelay{60000};

/// The environment variable that, set to a number of milliseconds, replaces
/// both the start delay and ReCheckInterval (tests and demonstrations).
inline constexpr const char* kWaitOverride = "KESTROVA_RECHECK_MS";

/// WAIT, or the override of the environment when it is set.
std::chrono::milliseconds EffectiveWait(std::chrono::milliseconds wait);

}  // namespace kestrova::aktualizator
