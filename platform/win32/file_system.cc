// The host's files and folders on Windows, through the W functions. A
// reparse point (a symbolic link or a junction) is never followed by a
// removal: the link goes, never what it leads to.
#include "platform/file_system.h"

#include "platform/host_file.h"
#include "platform/machine.h"
#include "platform/win32/file_handles.h"
#include "platform/win32/system_error.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace kestrova::platform {
namespace fs = std::filesystem;

std::string PathText(const NativePath& path) { return win32::PathUtf8(path); }

NativePath PathFromText(std::string_view text) { return win32::WidePath(text); }

bool PathExists(const fs::path& path) { return win32::TargetAttributes(path).has_value(); }

std::string PathBesideFile(const fs::path& file, const std::string& name) {
  const fs::path path = win32::WidePath(name);
  if (name.empty() || path.is_absolute()) return name;
  return win32::PathUtf8(file.parent_path() / path);
}

std::optional<std::string> ReadFileFrom(const fs::path& path, std::uint64_t offset) {
  std::error_code error;
  HostFile file = HostFile::OpenForRead(path, error);
  if (!file.IsOpen()) return std::nullopt;
  LARGE_INTEGER at;
  at.QuadPart = static_cast<LONGLONG>(offset);
  if (!::SetFilePointerEx(win32::HandleOf(file.Descriptor()), at, nullptr, FILE_BEGIN)) {
    return std::nullopt;
  }
  std::string content;
  char buffer[64 * 1024];
  while (true) {
    std::optional<size_t> got = file.Read(buffer, sizeof buffer, error);
    if (!got) return std::nullopt;
    if (*got == 0) return content;
    content.append(buffer, *got);
  }
}

namespace {

bool Gone(DWORD code) { return code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND; }

// Removes the entry at PATH itself (a link, never its target), clearing a
// read-only flag first. A folder that is no link must be empty.
bool RemoveEntry(const fs::path& path, DWORD attributes, std::error_code& error) {
  if (attributes & FILE_ATTRIBUTE_READONLY) {
    ::SetFileAttributesW(path.c_str(), attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
  }
  const bool removed =
      win32::IsFolder(attributes) ? ::RemoveDirectoryW(path.c_str()) : ::DeleteFileW(path.c_str());
  if (removed || Gone(::GetLastError())) return true;
  error = win32::LastError();
  return false;
}

}  // namespace

bool RemoveFile(const fs::path& path) {
  const std::optional<DWORD> attributes = win32::OwnAttributes(path);
  if (!attributes) return true;
  if (win32::IsFolder(*attributes))
    return ::RemoveDirectoryW(path.c_str()) || Gone(::GetLastError());
  return ::DeleteFileW(path.c_str()) || Gone(::GetLastError());
}

bool IsDirectory(const fs::path& path) {
  const std::optional<DWORD> attributes = win32::TargetAttributes(path);
  return attributes && win32::IsFolder(*attributes);
}

bool IsRegularFile(const fs::path& path) {
  const std::optional<DWORD> attributes = win32::TargetAttributes(path);
  return attributes && !win32::IsFolder(*attributes) && !(*attributes & FILE_ATTRIBUTE_DEVICE);
}

std::optional<std::uintmax_t> FileSize(const fs::path& path) { return win32::TargetSize(path); }

bool EnsureDirectory(const fs::path& path, std::error_code& error) {
  error.clear();
  if (IsDirectory(path)) return true;
  const fs::path parent = path.parent_path();
  if (!parent.empty() && parent != path && !IsDirectory(parent) &&
      !EnsureDirectory(parent, error)) {
    return false;
  }
  if (::CreateDirectoryW(path.c_str(), nullptr) || IsDirectory(path)) {
    error.clear();
    return true;
  }
  error = ::GetLastError() == ERROR_ALREADY_EXISTS
              ? std::make_error_code(std::errc::not_a_directory)
              : win32::LastError();
  return false;
}

bool EnsureOneDirectory(const fs::path& path) {
  if (IsDirectory(path)) return true;
  ::CreateDirectoryW(path.c_str(), nullptr);
  return IsDirectory(path);
}

bool RemoveFileOrLink(const fs::path& path) {
  const std::optional<DWORD> attributes = win32::OwnAttributes(path);
  if (!attributes) return true;
  // A folder is left as it is; a link to one (a junction too) is removed.
  if (win32::IsFolder(*attributes) && !win32::IsReparsePoint(*attributes)) return true;
  std::error_code ignored;
  return RemoveEntry(path, *attributes, ignored);
}

namespace {

bool RemoveBelow(const fs::path& folder, std::error_code& error) {
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileExW((folder / L"*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    if (Gone(::GetLastError()) || ::GetLastError() == ERROR_NO_MORE_FILES) return true;
    error = win32::LastError();
    return false;
  }
  bool allGone = true;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    const fs::path entry = folder / name;
    const DWORD attributes = found.dwFileAttributes;
    // Below a link nothing is touched: the link itself goes.
    if (win32::IsFolder(attributes) && !win32::IsReparsePoint(attributes) &&
        !RemoveBelow(entry, error)) {
      allGone = false;
      continue;
    }
    if (!RemoveEntry(entry, attributes, error)) allGone = false;
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return allGone;
}

}  // namespace

bool RemoveTree(const fs::path& path, std::error_code& error) {
  error.clear();
  const std::optional<DWORD> attributes = win32::OwnAttributes(path);
  if (!attributes) return true;
  if (win32::IsFolder(*attributes) && !win32::IsReparsePoint(*attributes) &&
      !RemoveBelow(path, error)) {
    return false;
  }
  return RemoveEntry(path, *attributes, error);
}

std::optional<std::vector<fs::path>> FolderEntries(const fs::path& path) {
  const std::optional<DWORD> attributes = win32::TargetAttributes(path);
  if (!attributes || !win32::IsFolder(*attributes)) return std::nullopt;
  std::vector<fs::path> entries;
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileExW((path / L"*").c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return entries;
    return std::nullopt;
  }
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") entries.push_back(path / name);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return entries;
}

bool HostPathThroughLink(const fs::path& path) {
  const fs::path host = AbsolutePath(path).lexically_normal();
  const fs::path root = Machine::Current().Root().lexically_normal();
  fs::path below;
  fs::path part;
  if (root.empty()) {
    // The computer itself is the machine: every folder from the volume's
    // root down counts.
    below = host.relative_path();
    part = host.root_path();
  } else {
    below = host.lexically_relative(root);
    part = root;
    if (below.empty() || *below.begin() == L"..") {
      // Outside the machine: the host's own folders are its business.
      below = host.filename();
      part = host.parent_path();
    }
  }
  for (const fs::path& name : below) {
    if (name.empty() || name == L".") continue;
    if (name == L"..") return true;
    part /= name;
    const std::optional<DWORD> attributes = win32::OwnAttributes(part);
    if (!attributes) return false;  // the rest does not exist yet
    if (win32::IsReparsePoint(*attributes)) return true;
  }
  return false;
}

}  // namespace kestrova::platform
