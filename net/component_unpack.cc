#include "net/component_unpack.h"

#include <zip.h>

#include <optional>
#include <stdexcept>
#include <vector>

#include "install/archive_extract.h"
#include "net/memory_zip.h"
#include "platform/file_system.h"
#include "platform/host_file.h"
#include "platform/machine.h"
#include "platform/replace_file.h"

namespace kestrova::net {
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

namespace {

// Streams entry INDEX into a replacement of HOST: memory stays bounded
// whatever the entry claims, and of an entry that fails (damaged, a full
// disk) nothing is left. A link or other special entry is refused.
void UnpackEntry(const MemoryZip& zip, int64_t index, const platform::NativePath& host,
                 const std::string& windowsPath) {
  uint8_t system = 0;
  uint32_t attributes = 0;
  const bool carried = zip.ExternalAttributes(index, system, attributes) &&
                       system == ZIP_OPSYS_UNIX && (attributes >> 16) != 0;
  const std::optional<unsigned> mode = install::UnpackedFileMode(carried ? system : 0, attributes);
  if (!mode) throw std::runtime_error("Niedozwolony rodzaj wpisu w archiwum: " + windowsPath);
  std::error_code ec;
  platform::ReplacementFile file;
  // A file that carries no mode of its own keeps the one of the file it replaces.
  if (!file.Begin(host, *mode, ec, /*keepMode=*/!carried)) {
    throw std::runtime_error("Nie zapisałem pliku " + windowsPath + ": " + ec.message());
  }
  zip.ReadInto(index, [&](const char* data, size_t size) {
    if (!file.File().WriteAll(data, size, ec)) {
      throw std::runtime_error("Nie zapisałem pliku " + windowsPath + ": " + ec.message());
    }
  });
  if (!file.Commit(ec)) {
    throw std::runtime_error("Nie zapisałem pliku " + windowsPath + ": " + ec.message());
  }
}

}  // namespace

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
    const platform::NativePath host = platform::HostPath(targetDir + windowsName);
    if (folder) {
      platform::EnsureDirectory(host);
      continue;
    }
    platform::EnsureDirectory(host.parent_path());
    UnpackEntry(zip, i, host, targetDir + windowsName);
  }
}

}  // namespace kestrova::net
