// The setup's own version and the run flags (kept in the run's record,
// install::InstallRun::state).
#pragma once

#include "install/run_state.h"

namespace kestrova::app {

/// The version of this setup; an installed version above it is refused.
inline constexpr int SetupVersion = 82;
/// A repair over an installed version above this keeps the earlier version
/// and downloads no data.
inline constexpr int kRepairThreshold = 69;

using RunState = install::RunState;

}  // namespace kestrova::app
