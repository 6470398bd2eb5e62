// The registry-entries step of the installation: the uninstall entry, the
// autostart value, the product values with their defaults in both hives,
// the installation's settings beside its programs and the shortcuts the
// wizard's ticks ask for. Main thread only.
#pragma once

namespace kestrova::logs {
class InstallLog;
}

namespace kestrova::install {

struct InstallRun;

/// The setup's version, written as "Wersja".
inline constexpr int kSetupVersion = 82;

/// Writes the entries in their fixed order; never fails towards the caller
/// (a write that cannot be made is missing afterwards).
void TworzWpisy(InstallRun& run, logs::InstallLog* log);

}  // namespace kestrova::install
