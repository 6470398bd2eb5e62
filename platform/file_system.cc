#include "platform/file_system.h"

#include <sys/stat.h>

#include <system_error>

#include "platform/host_file.h"
#include "platform/machine.h"

namespace kestrova::platform {
namespace fs = std::filesystem;

bool PathExists(const fs::path& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

fs::path AbsolutePath(const fs::path& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  return ec ? path : absolute;
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
  std::error_code error;
  HostFile file = HostFile::OpenForRead(path, error);
  if (!file.IsOpen()) return std::nullopt;
  std::string content;
  char buffer[64 * 1024];
  while (true) {
    std::optional<size_t> got = file.Read(buffer, sizeof buffer, error);
    if (!got) return std::nullopt;
    if (*got == 0) return content;
    content.append(buffer, *got);
  }
}

std::optional<std::string> ReadFileStart(const fs::path& path, std::size_t count) {
  std::error_code error;
  HostFile file = HostFile::OpenForRead(path, error);
  if (!file.IsOpen()) return std::nullopt;
  std::string content(count, '\0');
  std::size_t have = 0;
  while (have < count) {
    std::optional<size_t> got = file.Read(content.data() + have, count - have, error);
    if (!got) return std::nullopt;
    // The file ended before COUNT bytes. With COUNT 100 and a file of 30 bytes, the first read
    // gives 30, the second 0, and the resize below cuts the 70 unused zero bytes.
    if (*got == 0) break;
    have += *got;
  }
  content.resize(have);
  return content;
}

bool AppendToFile(const fs::path& path, std::string_view bytes, std::error_code& error) {
  HostFile file = HostFile::OpenForAppend(path, HostFile::kDefaultMode, error);
  if (!file.IsOpen()) return false;
  if (!file.WriteAll(bytes.data(), bytes.size(), error)) return false;
  // Closed here and not by the destructor, which would drop an error that only close reports.
  return file.Close(error);
}

bool RemoveFile(const fs::path& path) {
  std::error_code ec;
  fs::remove(path, ec);
  return !ec;
}

bool HostPathThroughLink(const fs::path& path) {
  const fs::path host = AbsolutePath(path).lexically_normal();
  const fs::path root = Machine::Current().Root().lexically_normal();
  fs::path below = host.lexically_relative(root);
  fs::path part = root;
  if (below.empty() || *below.begin() == "..") {
    // Outside the machine: the host's own folders are its business.
    below = host.filename();
    part = host.parent_path();
  }
  for (const fs::path& name : below) {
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
