// The updater's front on Windows: a Win32 message loop whose timers are
// SetTimer's, with the worker's steps handed to the loop's thread by a
// posted message, and, where the desktop can show one, the updater's window
// of class "TAktualizatorKV" (win32_updater_window.h). The close request to
// that window (WM_CLOSE) ends the program.
#pragma once

#include <memory>

#include "tools/aktualizator/updater_front.h"

namespace kestrova::aktualizator::win32 {

std::unique_ptr<UpdaterFront> MakeWin32Front(bool hasDisplay);

}  // namespace kestrova::aktualizator::win32
