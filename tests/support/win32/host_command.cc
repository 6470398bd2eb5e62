#include "support/host_command.h"

#include <stdio.h>
#include <windows.h>

#include <string>

namespace kestrova::testing_support {
namespace {

std::wstring Wide(const std::string& text) {
  if (text.empty()) return {};
  const int size =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  return wide;
}

}  // namespace

// The command goes to cmd.exe as UTF-16, so no name in it passes through the
// ANSI code page; _pclose answers the command's exit code itself.
CommandOutput RunHostCommand(const std::string& command) {
  CommandOutput out;
  FILE* pipe = _wpopen(Wide(command).c_str(), L"rb");
  if (!pipe) return out;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, got);
  out.exitCode = _pclose(pipe);
  return out;
}

}  // namespace kestrova::testing_support
