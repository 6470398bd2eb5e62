#include "platform/file_attributes.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/file_system.h"
#include "platform/host_file.h"
#include "platform/machine.h"

namespace kestrova::platform {
namespace {

constexpr const char* kDosAttribName = "user.DOSATTRIB";
// The flags the extended attribute carries; a folder keeps read-only there
// too, because on Windows a read-only folder can still be written into.
constexpr uint32_t kStoredFileFlags = kAttrHidden | kAttrSystem | kAttrArchive;
constexpr uint32_t kStoredDirFlags = kStoredFileFlags | kAttrReadOnly;

// The flags stored on the entry; nullopt when none are stored (or the file
// system keeps no extended attributes). Accepts the text with or without a
// closing NUL, as either writer leaves it.
std::optional<uint32_t> ReadStoredFlags(const std::string& host) {
  char buffer[64];
  ssize_t size = lgetxattr(host.c_str(), kDosAttribName, buffer, sizeof(buffer) - 1);
  if (size < 3) return std::nullopt;
  buffer[size] = '\0';
  if (buffer[0] != '0' || (buffer[1] != 'x' && buffer[1] != 'X')) return std::nullopt;
  char* end = nullptr;
  unsigned long value = std::strtoul(buffer + 2, &end, 16);
  if (end == buffer + 2) return std::nullopt;
  return static_cast<uint32_t>(value);
}

uint32_t AttributesOf(const std::string& host, const struct stat& st) {
  bool directory = S_ISDIR(st.st_mode);
  std::optional<uint32_t> stored = S_ISLNK(st.st_mode) ? std::nullopt : ReadStoredFlags(host);
  uint32_t attributes;
  if (directory) {
    attributes = kAttrDirectory | (stored ? (*stored & kStoredDirFlags) : 0);
  } else {
    attributes = stored ? (*stored & kStoredFileFlags) : kAttrArchive;
    if (S_ISLNK(st.st_mode)) {
      attributes |= kAttrReparsePoint;
    } else if ((st.st_mode & S_IWUSR) == 0) {
      attributes |= kAttrReadOnly;
    }
  }
  return attributes;
}

}  // namespace

std::optional<uint32_t> GetFileAttr(std::string_view windowsPath) {
  std::string host = HostPath(windowsPath).string();
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return std::nullopt;
  return AttributesOf(host, st);
}

bool SetFileAttr(std::string_view windowsPath, uint32_t attributes) {
  std::string host = HostPath(windowsPath).string();
  struct stat st;
  if (lstat(host.c_str(), &st) != 0) return false;
  // A link has no attributes of its own here, and changing them must never
  // reach the file it points to.
  if (S_ISLNK(st.st_mode)) return true;
  bool directory = S_ISDIR(st.st_mode);
  if (!directory) {
    mode_t mode = st.st_mode & 07777;
    mode_t wanted =
        (attributes & kAttrReadOnly) ? (mode & ~(S_IWUSR | S_IWGRP | S_IWOTH)) : (mode | S_IWUSR);
    if (wanted != mode && chmod(host.c_str(), wanted) != 0) return false;
  }
  uint32_t stored = attributes & (directory ? kStoredDirFlags : kStoredFileFlags);
  char text[16];
  int length = std::snprintf(text, sizeof(text), "0x%x", stored);
  // Without extended attributes only read-only is kept; that is no failure.
  lsetxattr(host.c_str(), kDosAttribName, text, static_cast<size_t>(length), 0);
  return true;
}

std::optional<std::vector<DirEntry>> ListDirectory(std::string_view windowsDir) {
  std::string host = HostPath(windowsDir).string();
  DIR* dir = opendir(host.c_str());
  if (!dir) return std::nullopt;
  std::vector<DirEntry> entries;
  while (struct dirent* item = readdir(dir)) {
    std::string name = item->d_name;
    if (name == "." || name == "..") continue;
    std::string child = host + "/" + name;
    struct stat st;
    if (lstat(child.c_str(), &st) != 0) continue;  // removed meanwhile
    entries.push_back({name, AttributesOf(child, st)});
  }
  closedir(dir);
  return entries;
}

bool DeleteFileW(std::string_view windowsPath) {
  std::string host = HostPath(windowsPath).string();
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  // Windows refuses to delete a read-only file, whoever asks; the setup
  // clears the flag first where it means to delete.
  if (!S_ISLNK(st.st_mode) && (st.st_mode & S_IWUSR) == 0) return false;
  return unlink(host.c_str()) == 0;
}

bool RemoveDir(std::string_view windowsPath) {
  std::string host = HostPath(windowsPath).string();
  struct stat st;
  if (lstat(host.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return rmdir(host.c_str()) == 0;
}

bool CreateDir(std::string_view windowsPath) {
  std::string host = HostPath(windowsPath).string();
  return mkdir(host.c_str(), 0777) == 0;
}

bool MoveFileReplacing(std::string_view from, std::string_view to) {
  const std::filesystem::path source = HostPath(from);
  const std::filesystem::path target = HostPath(to);
  struct stat st;
  if (lstat(source.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (std::rename(source.c_str(), target.c_str()) != 0) return false;
  SyncDirectory(target.parent_path());
  if (source.parent_path() != target.parent_path()) SyncDirectory(source.parent_path());
  return true;
}

bool FileExists(std::string_view windowsPath) {
  std::string host = HostPath(windowsPath).string();
  struct stat st;
  return lstat(host.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(std::string_view windowsPath) {
  std::string host = HostPath(windowsPath).string();
  struct stat st;
  return lstat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool PlainFileExists(std::string_view windowsPath) {
  std::string host = HostPath(windowsPath).string();
  struct stat st;
  return lstat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool PathThroughLink(std::string_view windowsPath) {
  const std::filesystem::path root = Machine::Current().Root().lexically_normal();
  const std::filesystem::path host = HostPath(windowsPath).lexically_normal();
  const std::filesystem::path below = host.lexically_relative(root);
  // A Windows path always lies on the machine; one that leaves it is refused.
  if (below.empty() || *below.begin() == "..") return true;
  return HostPathThroughLink(host);
}

}  // namespace kestrova::platform
