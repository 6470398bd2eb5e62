// reg: the registry of the machine at KESTROVA_ROOT, in the manner of
// Windows reg.exe (query, add, delete, export, import).
#include <iostream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/real_facilities.h"
#include "platform/registry.h"
#include "tools/reg/reg_commands.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // The machine is set up on first use, as every program of the product does.
  auto registry = kestrova::platform::MakeMachineRegistry(kestrova::platform::Machine::Current());
  return kestrova::tools::RunReg(args, *registry, std::cin, std::cout, std::cerr);
}
