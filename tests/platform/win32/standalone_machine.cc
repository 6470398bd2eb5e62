// The machine of a Windows program with no root set, for building the
// facility tests on their own (run_under_wine.sh) before the Win32 machine
// is part of the build: every Windows path is the host path itself.
#include "platform/machine.h"
#include "platform/win32/utf16_text.h"

namespace kestrova::platform {

Machine::Machine(std::filesystem::path root) : root_(std::move(root)) {}

Machine Machine::Current() { return Machine({}); }

std::filesystem::path Machine::HostPath(std::string_view windowsPath) const {
  return std::filesystem::path(Wide(windowsPath));
}

std::string Machine::WindowsPath(const std::filesystem::path& hostPath) const {
  return Narrow(hostPath.wstring());
}

std::filesystem::path HostPath(std::string_view windowsPath) {
  return std::filesystem::path(Wide(windowsPath));
}

}  // namespace kestrova::platform
