// After the program files were brought in: which of them are not in place.
// The finish of the installation names them, and an unattended run ends
// with its own exit code when there are any.
#pragma once

#include <string>
#include <vector>

#include "net/wizard_context.h"

namespace kestrova::net {

/// The FileVer names whose file is missing from its directory or differs
/// from the MD5 the list gives (rows with MD "0" and unsafe names are not
/// managed and so never named), and "Kestro.exe" when the installation
/// directory lacks it even though no row names it.
std::vector<std::string> ProgramFilesNotInPlace(const WizardContext& context);

}  // namespace kestrova::net
