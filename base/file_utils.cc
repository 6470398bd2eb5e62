#include "base/file_utils.h"

#include <cstring>

#include "platform/file_attributes.h"
#include "platform/host_file.h"
#include "platform/machine.h"
#include "platform/special_folders.h"

namespace kestrova::base {
namespace {

namespace pf = kestrova::platform;

constexpr size_t kCopyBlock = 4096;

[[noreturn]] void RaiseInOut(const char* what, const std::string& path, int code) {
  throw InOutError(std::string(what) + " " + path + ": " + std::strerror(code), code);
}

}  // namespace

void UsunKatalog(const std::string& base, const std::string& rel) {
  const std::string dir = base + rel;
  // The folder named may itself be a link: it goes, what it points to stays.
  if (auto attributes = pf::GetFileAttr(dir); attributes && (*attributes & pf::kAttrReparsePoint)) {
    pf::DeleteFileW(dir);
    return;
  }
  if (auto entries = pf::ListDirectory(dir)) {
    for (const pf::DirEntry& entry : *entries) {
      const std::string path = dir + "\\" + entry.name;
      // A symbolic link is listed as a file, so the walk never leaves the
      // folder through one.
      if (entry.attributes & pf::kAttrDirectory) {
        UsunKatalog(base, rel + "\\" + entry.name);
        continue;
      }
      if (auto attributes = pf::GetFileAttr(path)) {
        pf::SetFileAttr(path, *attributes & ~(pf::kAttrReadOnly | pf::kAttrHidden));
      }
      pf::DeleteFileW(path);
    }
  }
  pf::RemoveDir(dir);
}

void UstawAtrybutArchiwum(const std::string& dir) {
  auto entries = pf::ListDirectory(dir);
  if (!entries) return;
  for (const pf::DirEntry& entry : *entries) {
    if (entry.attributes == pf::kAttrDirectory) continue;
    pf::SetFileAttr(dir + "\\" + entry.name, pf::kAttrArchive);
  }
}

void KopiujPlik(const std::string& src, const std::string& dst) {
  pf::DeleteFileW(dst);
  if (!pf::FileExists(src)) return;
  std::error_code error;
  pf::HostFile in = pf::HostFile::OpenForRead(pf::HostPath(src), error);
  if (!in.IsOpen()) RaiseInOut("Nie można otworzyć pliku", src, error.value());
  // The destination could not be deleted (read-only, in use): keep it.
  if (pf::FileExists(dst)) return;
  pf::HostFile out =
      pf::HostFile::CreateTruncate(pf::HostPath(dst), pf::HostFile::kDefaultMode, error);
  if (!out.IsOpen()) RaiseInOut("Nie można utworzyć pliku", dst, error.value());
  char buffer[kCopyBlock];
  while (true) {
    std::optional<size_t> got = in.Read(buffer, sizeof(buffer), error);
    if (!got) RaiseInOut("Błąd odczytu pliku", src, error.value());
    if (*got == 0) break;
    // A copy cut short must not pass for a whole one.
    if (!out.WriteAll(buffer, *got, error)) RaiseInOut("Błąd zapisu pliku", dst, error.value());
  }
  if (!out.Close(error)) RaiseInOut("Błąd zapisu pliku", dst, error.value());
}

std::string KatalogTymczasowy() { return pf::GetTempPathW(); }

}  // namespace kestrova::base
