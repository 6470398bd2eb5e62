// Aktualizator.exe on Windows: the updater (updater_program.h) with its
// Win32 window and message loop.
#include "platform/program_arguments.h"
#include "tools/aktualizator/updater_program.h"
#include "tools/aktualizator/win32/win32_front.h"

int main(int argc, char** argv) {
  using namespace kestrova::aktualizator;
  return RunUpdater(kestrova::platform::ProgramArguments(argc, argv),
                    [](bool hasDisplay) { return win32::MakeWin32Front(hasDisplay); });
}
