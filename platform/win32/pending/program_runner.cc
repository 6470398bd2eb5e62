#include "platform/program_runner.h"

#include <memory>

#include "platform/real_facilities.h"
#include "platform/win32/pending/pending.h"

namespace kestrova::platform {

std::unique_ptr<ProgramRunner> MakeHostProgramRunner(const Machine&) {
  win32::NotInWindowsBuild("The program runner");
}

}  // namespace kestrova::platform
