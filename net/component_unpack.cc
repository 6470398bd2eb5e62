#include "net/component_unpack.h"

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "install/archive_extract.h"
#include "net/memory_zip.h"
#include "platform/host_file.h"
#include "platform/machine.h"
#include "platform/replace_file.h"

namespace kestrova::net {
namespace fs = std::filesystem;

bool IsSafeEntryName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.front() == '\\') return false;
  if (name.find(':') != std::string_view::npos) return false;  // a drive or a stream
  for (const std::string& part : install::EntryNameParts(name)) {
    if (part == "." || part == "..") return false;
    for (char c : part) {
      if (static_cast<unsigned char>(c) < 0x20) return false;
    }
  }
  return true;
}

void UnpackComponent(std::string_view archive, const std::string& targetDir) {
  MemoryZip zip(archive);
  for (int64_t i = 0; i < zip.Count(); ++i) {
    const std::string name = zip.Name(i);
    if (!IsSafeEntryName(name)) {
      throw std::runtime_error("Niedozwolona nazwa w archiwum: " + name);
    }
    std::string windowsName = name;
    for (char& c : windowsName) {
      if (c == '/') c = '\\';
    }
    const bool folder = windowsName.back() == '\\';
    const fs::path host = platform::HostPath(targetDir + windowsName);
    std::error_code ec;
    if (folder) {
      fs::create_directories(host, ec);
      continue;
    }
    fs::create_directories(host.parent_path(), ec);
    const unsigned carried = zip.UnixMode(i);
    const unsigned mode = carried ? (carried & 0777) : platform::HostFile::kDefaultMode;
    const std::string content = zip.Read(i);
    platform::ReplacementFile file;
    if (!file.Begin(host, mode, ec, /*keepMode=*/carried == 0) ||
        !file.File().WriteAll(content.data(), content.size(), ec) ||
        (carried && !file.File().SetMode(carried & 0777, ec)) || !file.Commit(ec)) {
      throw std::runtime_error("Nie zapisałem pliku " + targetDir + windowsName + ": " +
                               ec.message());
    }
  }
}

}  // namespace kestrova::net
