// The settings an installation runs with, kept beside its programs: the
// setup writes the settings it ran with (its own file and environment) into
// the installation directory as "instalator.conf", where the installed
// updater and viewer read them at their start (InstallationSettings::
// OfThisProgram), with the environment still able to override each one. The
// pass phrase is kept only protected for the machine, and the extra
// certificate authorities of an https:// data server are copied beside it,
// so the installation does not depend on the file the setup was given.
// Removal deletes both files with the program files. Main thread only.
#pragma once

#include <string>

#include "install/installation_settings.h"

namespace kestrova::install {

/// The copy of the extra certificate authorities beside the installed programs.
inline constexpr const char* kCaCopyName = "DataServerCa.pem";

/// The text of the settings file for SETTINGS, naming CA_FILE as the
/// authorities (empty: none) and PROTECTED_PASS_PHRASE as the pass phrase.
std::string InstalledSettingsText(const InstallationSettings& settings, const std::string& caFile,
                                  const std::string& protectedPassPhrase);

/// Writes the settings file (and the copy of the authorities, first) into
/// INSTALL_DIR, a Windows path ending with "\", each replaced whole. False,
/// with FAILURE telling why, when the settings cannot be written: a setting
/// holding a line break, a pass phrase the machine cannot protect, a file
/// that cannot be read or written. A copy of the authorities that cannot be
/// made leaves the file naming the one the setup was given, with FAILURE
/// telling so, and the result true.
bool WriteInstalledSettings(const InstallationSettings& settings, const std::string& installDir,
                            std::string& failure);

}  // namespace kestrova::install
