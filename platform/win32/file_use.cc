// How a file is used, on Windows: its last write from the file system, and
// whether a program holds it open asked of the system at the moment: a file
// that someone holds open cannot be opened without sharing.
#include "platform/file_use.h"

#include "platform/machine.h"
#include "platform/win32/file_handles.h"
#include "platform/win32/windows_api.h"

namespace kestrova::platform {

std::optional<std::chrono::system_clock::time_point> LastWriteTime(std::string_view windowsPath) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(HostPath(windowsPath).c_str(), GetFileExInfoStandard, &data)) {
    return std::nullopt;
  }
  if (win32::IsFolder(data.dwFileAttributes) || win32::IsReparsePoint(data.dwFileAttributes)) {
    return std::nullopt;
  }
  // 100-ns steps since 1601-01-01; the system clock counts from 1970-01-01.
  const uint64_t ticks = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                         data.ftLastWriteTime.dwLowDateTime;
  constexpr uint64_t kTicksTo1970 = 116444736000000000ULL;
  const auto since = std::chrono::duration<int64_t, std::ratio<1, 10000000>>(
      static_cast<int64_t>(ticks) - static_cast<int64_t>(kTicksTo1970));
  return std::chrono::system_clock::time_point(
      std::chrono::duration_cast<std::chrono::system_clock::duration>(since));
}

// Windows tells no list of the files open on the machine; the question is
// put to the file itself when it is asked.
FilesInUse FilesInUse::Now() { return FilesInUse(); }

bool FilesInUse::Holds(std::string_view windowsPath) const {
  const std::filesystem::path host = HostPath(windowsPath);
  const std::optional<DWORD> attributes = win32::OwnAttributes(host);
  if (!attributes || win32::IsFolder(*attributes) || win32::IsReparsePoint(*attributes)) {
    return false;
  }
  // Opened with no sharing at all: refused while anybody holds it open.
  HANDLE file = ::CreateFileW(host.c_str(), FILE_READ_ATTRIBUTES | SYNCHRONIZE | GENERIC_READ, 0,
                              nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (file == INVALID_HANDLE_VALUE) return ::GetLastError() == ERROR_SHARING_VIOLATION;
  ::CloseHandle(file);
  return false;
}

}  // namespace kestrova::platform
