// The updater's front on Qt: the Qt event loop (QTimer, queued calls) and,
// where a display exists, the Qt window, whose WM_CLASS carries the class
// "TAktualizatorKV". Closing the window ends the program.
#pragma once

#include <memory>

#include "tools/aktualizator/updater_front.h"

namespace kestrova::aktualizator {

/// ARGC and ARGV are main's (Qt keeps them for the life of the program).
std::unique_ptr<UpdaterFront> MakeQtFront(int& argc, char** argv, bool hasDisplay);

}  // namespace kestrova::aktualizator
