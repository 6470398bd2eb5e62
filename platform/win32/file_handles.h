// The Win32 side of the host's open files: a HostFile holds a descriptor of
// the C runtime over the file's handle, so the handle is found from it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/win32/windows_api.h"

namespace kestrova::platform::win32 {

/// The handle behind the descriptor FD; INVALID_HANDLE_VALUE for none.
HANDLE HandleOf(int fd);

/// What the system knows of the entry at PATH itself (a link is not
/// followed); nullopt when nothing is there.
std::optional<DWORD> OwnAttributes(const std::filesystem::path& path);

/// The attributes of what PATH leads to (a link is followed to its target);
/// nullopt when nothing is there or the link leads nowhere.
std::optional<DWORD> TargetAttributes(const std::filesystem::path& path);

/// The size of what PATH leads to; nullopt when it cannot be told.
std::optional<uint64_t> TargetSize(const std::filesystem::path& path);

inline bool IsReparsePoint(DWORD attributes) {
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}
inline bool IsFolder(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }

}  // namespace kestrova::platform::win32
