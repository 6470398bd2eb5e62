/*
 * Wraps std::filesystem and a few POSIX calls so that file errors come back as false, an empty
 * optional or an error code. The functions keep no state between calls and ask the disk anew each
 * time. RemoveTree prepares the folders with a local helper before it deletes, and
 * HostPathThroughLink alone depends on the current machine's root.
 */
#include "platform/file_system.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/host_file.h"
#include "platform/machine.h"

namespace kestrova::platform {
namespace fs = std::filesystem;

// The host's paths are bytes, in UTF-8 as the machine's names are.
std::string PathText(const NativePath& path) { return path.string(); }

NativePath PathFromText(std::string_view text) { return NativePath(std::string(text)); }

bool PathExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

std::string PathBesideFile(const fs::path& file, const std::string& name) {
  const fs::path path(name);
  // An empty or absolute name comes back unchanged; otherwise "a.db" beside "/x/y.ini" gives
  // "/x/a.db".
  if (name.empty() || path.is_absolute()) return name;
  return (file.parent_path() / path).string();
}

std::optional<std::string> ReadFileFrom(const fs::path& path, std::uint64_t offset) {
  std::error_code error;
  HostFile file = HostFile::OpenForRead(path, error);
  if (!file.IsOpen()) return std::nullopt;
  // Seeking past the end succeeds, so such an offset gives empty text rather than nullopt.
  if (::lseek(file.Descriptor(), static_cast<off_t>(offset), SEEK_SET) < 0) return std::nullopt;
  std::string content;
  char buffer[64 * 1024];
  while (true) {
    std::optional<size_t> got = file.Read(buffer, sizeof buffer, error);
    if (!got) return std::nullopt;
    if (*got == 0) return content;
    content.append(buffer, *got);
  }
}

bool RemoveFile(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  // Removing a path that does not exist sets no error and therefore counts as success.
  return !ec;
}

bool IsDirectory(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool IsRegularFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

std::optional<std::uintmax_t> FileSize(const fs::path& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  return size;
}

bool EnsureDirectory(const fs::path& path, std::error_code& error) {
  error.clear();
  fs::create_directories(path, error);
  std::error_code ec;
  // The folder's presence decides, not the result of create_directories: an error from creating is
  // dropped when a folder stands there afterwards.
  if (fs::is_directory(path, ec)) {
    error.clear();
    return true;
  }
  if (!error) error = ec ? ec : std::make_error_code(std::errc::not_a_directory);
  return false;
}

bool EnsureOneDirectory(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return true;
  fs::create_directory(path, ec);
  return fs::is_directory(path, ec);
}

bool RemoveFileOrLink(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  // Anything but a regular file or a link, a folder or a missing path included, is left as it is
  // and still gives true.
  if (!fs::is_regular_file(status) && !fs::is_symlink(status)) return true;
  // ENOENT means the entry vanished after the status check, which is the wanted result.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

namespace {

// Gives the owner all permissions on DIR and every folder below it (never
// following a symbolic link).
void MakeFoldersWritable(const fs::path& dir) {
  std::error_code ec;
  fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add, ec);
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    if (it->is_directory(ec) && !it->is_symlink(ec)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
  }
}

}  // namespace

bool RemoveTree(const fs::path& path, std::error_code& error) {
  error.clear();
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  // Entries cannot be removed from a folder its owner may not write or search, so those
  // permissions are added first. The status is the link's own, so a link to a folder skips this
  // and only the link is deleted.
  if (fs::is_directory(status)) MakeFoldersWritable(path);
  fs::remove_all(path, error);
  return !error;
}

std::optional<std::vector<fs::path>> FolderEntries(const fs::path& path) {
  std::error_code ec;
  std::vector<fs::path> entries;
  auto it = fs::directory_iterator(path, ec);
  if (ec) return std::nullopt;
  for (; !ec && it != fs::end(it); it.increment(ec)) entries.push_back(it->path());
  return entries;
}

bool HostPathThroughLink(const fs::path& path) {
  const fs::path host = AbsolutePath(path).lexically_normal();
  const fs::path root = Machine::Current().Root().lexically_normal();
  fs::path below = host.lexically_relative(root);
  fs::path part = root;
  if (below.empty() || *below.begin() == "..") {
    // Outside the machine: the host's own folders are its business.
    below = host.filename();
    // Only the last component is left to check: /a/b/c gives the name c, tested inside /a/b.
    part = host.parent_path();
  }
  for (const fs::path& name : below) {
    // A path equal to the root gives ".", so nothing is tested and the answer is false.
    if (name.empty() || name == ".") continue;
    if (name == "..") return true;
    part /= name;
    struct stat st;
    if (::lstat(part.c_str(), &st) != 0) return false;  // the rest does not exist yet
    if (S_ISLNK(st.st_mode)) return true;
  }
  return false;
}

}  // namespace kestrova::platform
