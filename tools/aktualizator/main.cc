// Aktualizator.exe on Linux: the updater (updater_program.h) with its Qt
// window and loop.
#include "platform/program_arguments.h"
#include "tools/aktualizator/qt_front.h"
#include "tools/aktualizator/updater_program.h"

int main(int argc, char** argv) {
  using namespace kestrova::aktualizator;
  return RunUpdater(kestrova::platform::ProgramArguments(argc, argv),
                    [&](bool hasDisplay) { return MakeQtFront(argc, argv, hasDisplay); });
}
