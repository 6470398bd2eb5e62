// Polish on Qt's own dialogs and buttons: the folder picker, the save
// dialog and the standard buttons speak the wizard's language.
#pragma once

namespace kestrova::app {

/// Installs Qt's Polish translations for the application; false when they
/// are not on the machine (the dialogs then stay in English).
bool LoadPolishTranslations();

}  // namespace kestrova::app
