// One setup at a time per machine. Two setups at work on the same machine
// would meet in the same files: the second could finish (put back and
// remove) the set-aside folder of the first while the first still uses it.
// A second setup waits for the first to end, up to a bound, and otherwise
// ends saying why.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/instance_lock.h"

namespace kestrova::app {

/// How long a second setup waits for the first: long enough for a running
/// installation to lay out its files and download the data of a usual set
/// of groups, short enough that a script that started it hears back while
/// the first still waits on a person at its wizard.
inline constexpr uint32_t kSetupWaitMs = 5 * 60 * 1000;

/// What a setup that gave up waiting says.
inline constexpr const char* kAnotherSetupMessage =
    "Na tym komputerze działa już inna instalacja programu. Poczekaj, aż się zakończy, i "
    "uruchom instalator ponownie.";

/// kSetupWaitMs, or KESTROVA_TEST_SETUP_WAIT_MS when a test of the whole
/// program sets it.
uint32_t SetupWaitMs();

/// The setup's lock of the current machine, waited for up to SetupWaitMs();
/// nothing when another setup still holds it.
std::optional<platform::InstanceLock> WaitForOtherSetups();

}  // namespace kestrova::app
