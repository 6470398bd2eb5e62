// The process environment on Windows, read in UTF-16 and handed on in UTF-8.
#include "platform/environment.h"

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace kestrova::platform {
namespace {

// The value of NAME; nullopt when it is not set.
std::optional<std::wstring> Value(const char* name) {
  const std::wstring wideName = win32::Wide(name);
  ::SetLastError(ERROR_SUCCESS);
  const DWORD needed = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
  if (needed == 0) {
    if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
    return std::wstring();
  }
  std::wstring value(needed, L'\0');
  const DWORD got = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
  value.resize(got < needed ? got : 0);
  return value;
}

}  // namespace

std::optional<std::string> EnvironmentValue(const char* name) {
  const std::optional<std::wstring> value = Value(name);
  if (!value || value->empty()) return std::nullopt;
  return win32::Narrow(*value);
}

bool EnvironmentHas(const char* name) { return Value(name).has_value(); }

// Windows keeps its trusted authorities in the system's certificate store,
// which the TLS layer (Schannel) reads by itself: there is no folder.
std::string SystemCertificateFolder() { return {}; }

}  // namespace kestrova::platform
