// Aktualizator.exe, the data updater of Kestrova PRO: brings the groups
// ticked in LstGrp up to date with the downloader worker and its group loop.
//   Aktualizator.exe " SLEEP_OFF"   update once now and end (exit code 0
//                                   only when every ticked group was updated)
//   Aktualizator.exe SLEEP          wait, update, and repeat every
//                                   ReCheckInterval until ended
// One copy runs at a time: a second one ends at once with exit code 3. With
// a display it shows a small window of class "TAktualizatorKV"; without one it
// runs headless. KESTROVA_UPDATER_PICTURES=DIR saves the window as
// DIR/aktualizator-w-trakcie.png while the first archive arrives and as
// DIR/aktualizator-po-aktualizacji.png after the first update (pictures for
// the manual).
//
// The program is the same on every system; each toolkit's main gives it the
// front (loop and window) it draws with.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/aktualizator/updater_front.h"

namespace kestrova::aktualizator {

inline constexpr int kExitUsage = 2;
inline constexpr int kExitAlreadyRunning = 3;

/// Makes the front; HAS_DISPLAY tells whether the session can show a window.
using FrontMaker = std::function<std::unique_ptr<UpdaterFront>(bool hasDisplay)>;

/// The whole program for the arguments ARGS (after the program's name); its
/// exit code.
int RunUpdater(const std::vector<std::string>& args, const FrontMaker& makeFront);

}  // namespace kestrova::aktualizator
