/*
 * Reads, writes and lists host files for tests through standard streams and std::filesystem,
 * reporting no failure to the caller.
 */
#include "support/host_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kestrova::testing_support {
namespace fs = std::filesystem;

std::string ReadHostFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteHostFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> FolderNames(const fs::path& path) {
  std::vector<std::string> names;
  std::error_code ec;
  // increment(ec) is used because ++ could throw; an error midway ends the loop and keeps the
  // names read so far.
  for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
    // UTF-8, as every name inside the program (never the ANSI code page).
    const std::u8string name = it->path().filename().u8string();
    names.emplace_back(name.begin(), name.end());
  }
  // Directory order is unspecified; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace kestrova::testing_support
