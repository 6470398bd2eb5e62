// The file operations that stand on the host's own ones alone (HostFile,
// std::filesystem): the same on every host.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/file_system.h"
#include "platform/host_file.h"

namespace kestrova::platform {
namespace fs = std::filesystem;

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
  return file.Close(error);
}

bool WriteWholeFile(const fs::path& path, std::string_view bytes, std::error_code& error) {
  HostFile file = HostFile::CreateTruncate(path, HostFile::kDefaultMode, error);
  if (!file.IsOpen()) return false;
  if (!file.WriteAll(bytes.data(), bytes.size(), error)) return false;
  return file.Close(error);
}

bool EnsureDirectory(const fs::path& path) {
  std::error_code ignored;
  return EnsureDirectory(path, ignored);
}

}  // namespace kestrova::platform
