// The run flags of one setup process: how it was started and how far it
// got. They are part of the run's record (InstallRun) from its start, so
// every step reads the one copy; only the main thread touches them.
#pragma once

namespace kestrova::install {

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

}  // namespace kestrova::install
