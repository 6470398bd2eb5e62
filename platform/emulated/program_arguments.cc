#include "platform/program_arguments.h"

namespace kestrova::platform {

// The arguments arrive as the bytes the caller gave: UTF-8, as every name
// of the machine.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
  if (argc <= 1 || argv == nullptr) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

}  // namespace kestrova::platform
