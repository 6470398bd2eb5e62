#include "platform/program_runner.h"

#include <unistd.h>

#include <filesystem>

#include "platform/machine.h"

namespace kestrova::platform {

bool ProgramRunner::SetCurrentDirectory(const std::string& windowsDir) {
  return chdir(HostPath(windowsDir).c_str()) == 0;
}

std::string ProgramRunner::CurrentDirectory() {
  std::error_code ec;
  std::filesystem::path cwd = std::filesystem::current_path(ec);
  return ec ? std::string() : Machine::Current().WindowsPath(cwd);
}

}  // namespace kestrova::platform
