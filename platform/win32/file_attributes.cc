// Windows file attributes on the machine's paths, as the system keeps them.
// A reparse point (symbolic link, junction) is an entry of its own: listed,
// read and deleted as a file, never followed.
#include "platform/file_attributes.h"

#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/win32/file_handles.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace kestrova::platform {
namespace {

constexpr uint32_t kSettable = kAttrReadOnly | kAttrHidden | kAttrSystem | kAttrArchive;

// What the program is told of an entry: a link never counts as a folder.
uint32_t Shown(DWORD attributes) {
  if (win32::IsReparsePoint(attributes)) {
    attributes &= ~static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY);
  }
  return attributes;
}

}  // namespace

std::optional<uint32_t> GetFileAttr(std::string_view windowsPath) {
  const std::optional<DWORD> attributes = win32::OwnAttributes(HostPath(windowsPath));
  if (!attributes) return std::nullopt;
  return Shown(*attributes);
}

bool SetFileAttr(std::string_view windowsPath, uint32_t attributes) {
  const std::filesystem::path host = HostPath(windowsPath);
  const std::optional<DWORD> existing = win32::OwnAttributes(host);
  if (!existing) return false;
  DWORD wanted = (*existing & ~kSettable) | (attributes & kSettable);
  wanted &= ~static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
  if (wanted == 0) wanted = FILE_ATTRIBUTE_NORMAL;
  return ::SetFileAttributesW(host.c_str(), wanted) != 0;
}

std::optional<std::vector<DirEntry>> ListDirectory(std::string_view windowsDir) {
  const std::filesystem::path host = HostPath(windowsDir);
  const std::optional<DWORD> attributes = win32::TargetAttributes(host);
  if (!attributes || !win32::IsFolder(*attributes)) return std::nullopt;
  std::vector<DirEntry> entries;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileExW((host / L"*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return entries;
    return std::nullopt;
  }
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    entries.push_back({win32::Narrow(name), Shown(found.dwFileAttributes)});
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return entries;
}

bool DeleteFileW(std::string_view windowsPath) {
  const std::filesystem::path host = HostPath(windowsPath);
  const std::optional<DWORD> attributes = win32::OwnAttributes(host);
  if (!attributes) return false;
  // A link to a folder is removed as the folder entry it is; the folder it
  // leads to stays.
  if (win32::IsReparsePoint(*attributes) && win32::IsFolder(*attributes)) {
    return ::RemoveDirectoryW(host.c_str()) != 0;
  }
  return ::DeleteFileW(host.c_str()) != 0;
}

bool RemoveDir(std::string_view windowsPath) {
  const std::filesystem::path host = HostPath(windowsPath);
  const std::optional<DWORD> attributes = win32::OwnAttributes(host);
  if (!attributes || !win32::IsFolder(*attributes) || win32::IsReparsePoint(*attributes)) {
    return false;
  }
  return ::RemoveDirectoryW(host.c_str()) != 0;
}

bool CreateDir(std::string_view windowsPath) {
  return ::CreateDirectoryW(HostPath(windowsPath).c_str(), nullptr) != 0;
}

bool MoveFileReplacing(std::string_view from, std::string_view to) {
  const std::filesystem::path source = HostPath(from);
  const std::optional<DWORD> attributes = win32::OwnAttributes(source);
  if (!attributes || win32::IsFolder(*attributes)) return false;
  return ::MoveFileExW(source.c_str(), HostPath(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

bool FileExists(std::string_view windowsPath) {
  const std::optional<DWORD> attributes = win32::OwnAttributes(HostPath(windowsPath));
  return attributes && !win32::IsFolder(Shown(*attributes));
}

bool DirectoryExists(std::string_view windowsPath) {
  const std::optional<DWORD> attributes = win32::OwnAttributes(HostPath(windowsPath));
  return attributes && win32::IsFolder(Shown(*attributes));
}

bool PlainFileExists(std::string_view windowsPath) {
  const std::optional<DWORD> attributes = win32::OwnAttributes(HostPath(windowsPath));
  return attributes && !win32::IsFolder(*attributes) && !win32::IsReparsePoint(*attributes) &&
         !(*attributes & FILE_ATTRIBUTE_DEVICE);
}

bool PathThroughLink(std::string_view windowsPath) {
  const std::filesystem::path root = Machine::Current().Root().lexically_normal();
  const std::filesystem::path host = HostPath(windowsPath).lexically_normal();
  if (!root.empty()) {
    // A Windows path always lies on the machine; one that leaves it is refused.
    const std::filesystem::path below = host.lexically_relative(root);
    if (below.empty() || *below.begin() == L"..") return true;
  }
  return HostPathThroughLink(host);
}

}  // namespace kestrova::platform
