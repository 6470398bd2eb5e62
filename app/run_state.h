// The run flags of one setup process and the setup's own version. The
// wizard owns them; only the main thread touches them.
#pragma once

namespace kestrova::app {

/// The version of this setup; an installed version above it is refused.
inline constexpr int SetupVersion = 82;
/// A repair over an installed version above this keeps the earlier version
/// and downloads no data.
inline constexpr int kRepairThreshold = 69;

struct RunState {
  /// Started with "/Repair": the installation runs without user input.
  bool RepairMode = false;
  /// Cleared only in repair mode over an installed version above 69.
  bool FullInstall = true;
  /// The wizard reached its finish page.
  bool InstallCompleted = false;
  /// Set by the agreement dialog.
  bool AgreementAccepted = false;
  /// Ctrl+Alt+T: the log buttons, the "Admin" value, the detailed download log.
  bool DiagnosticMode = false;
};

}  // namespace kestrova::app
