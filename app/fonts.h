// The fonts of the setup's windows: Tahoma for the wizard and the update
// notice (the free Tahoma of Debian's fonts-wine, loaded by the program),
// and the dialogs' Verdana, for which DejaVu Sans stands where Verdana is
// not installed.
#pragma once

#include <QFont>

namespace kestrova::app {

/// Loads the Tahoma files into the application's font database; true when
/// Tahoma is there afterwards. Call once after the application object.
bool LoadFonts();

/// Tahoma with a character height of PIXELS.
QFont Tahoma(int pixels, bool bold = false, bool italic = false);
/// Verdana (or its stand-in) with a character height of PIXELS.
QFont Verdana(int pixels, bool bold = false);

}  // namespace kestrova::app
