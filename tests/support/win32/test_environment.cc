#include "support/test_environment.h"

#include <stdlib.h>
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

// Both copies of the environment change: the process block that
// GetEnvironmentVariableW reads and the C runtime's that getenv reads.
void SetEnvironment(const std::string& name, const std::string& value) {
  const std::wstring wideName = Wide(name);
  const std::wstring wideValue = Wide(value);
  SetEnvironmentVariableW(wideName.c_str(), wideValue.c_str());
  _wputenv_s(wideName.c_str(), wideValue.c_str());
}

// An empty value removes the variable from the C runtime's copy.
void UnsetEnvironment(const std::string& name) {
  const std::wstring wideName = Wide(name);
  SetEnvironmentVariableW(wideName.c_str(), nullptr);
  _wputenv_s(wideName.c_str(), L"");
}

}  // namespace kestrova::testing_support
