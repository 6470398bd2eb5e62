// The child program of the Win32 tests (test_child.cc), beside the test
// program itself.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

#include "platform/win32/utf16_text.h"

namespace kestrova::platform {

inline std::filesystem::path TestProgramFolder() {
  wchar_t path[MAX_PATH];
  GetModuleFileNameW(nullptr, path, MAX_PATH);
  return std::filesystem::path(path).parent_path();
}

/// The child's path, a UTF-8 Windows path.
inline std::string TestChild() {
  return Narrow((TestProgramFolder() / L"test_child.exe").wstring());
}

/// Waits up to 10 s for FILE to appear.
inline bool AppearsSoon(const std::filesystem::path& file) {
  for (int i = 0; i < 500; ++i) {
    if (std::filesystem::exists(file)) return true;
    Sleep(20);
  }
  return false;
}

}  // namespace kestrova::platform
