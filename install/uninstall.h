// Removal of the installed product: by the uninstall entry (full) and
// before a new installation clears the earlier one (not full, the service
// registration stays). It removes only what it knows by name; the product
// key, the installation directory itself and its other files, and files
// directly in the data roots stay. Main thread only.
#pragma once

namespace kestrova::logs {
class InstallLog;
}

namespace kestrova::install {

/// The key of the earlier product, whose "Katalog" names its directory.
inline constexpr const char* kOrlavinKey = "SOFTWARE\\Halvard\\Orlavin\\";

/// Stops the product's programs and the updater service (FULL: deletes its
/// registration), then deletes the document types, the uninstall entries,
/// the program files, the data folders, the shortcuts and the Run values, in
/// that order. Every failing removal is skipped; an error raised in a step
/// ends it silently with what was removed so far removed. LOG (may be null)
/// gets the line of a registry value that cannot be read.
void Deinstall(bool full, logs::InstallLog* log);

}  // namespace kestrova::install
