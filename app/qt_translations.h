// Polish on Qt's own dialogs and buttons: the folder picker, the save
// dialog and the standard buttons speak the wizard's language.
#pragma once

class QTranslator;

namespace kestrova::app {

/// Installs Qt's Polish translations for the application and gives the
/// translator (owned by the application); null when they are not on the
/// machine (the dialogs then stay in English).
QTranslator* LoadPolishTranslations();

}  // namespace kestrova::app
