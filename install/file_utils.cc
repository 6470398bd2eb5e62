#include "install/file_utils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_attributes.h"
#include "platform/machine.h"
#include "platform/special_folders.h"

namespace kestrova::install {
namespace {

namespace pf = kestrova::platform;

constexpr size_t kCopyBlock = 4096;

[[noreturn]] void RaiseInOut(const char* what, const std::string& path, int code) {
  throw InOutError(std::string(what) + " " + path + ": " + std::strerror(code), code);
}

// Closes the descriptor when the copy ends, however it ends.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  /// Closes now and tells whether the last buffered data reached the file.
  bool Close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// Stores every byte, resuming after a partial write; false with errno set
// when the file takes no more (a full disk gives ENOSPC or a zero count).
bool WriteWhole(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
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
  Descriptor in(::open(pf::HostPath(src).c_str(), O_RDONLY | O_CLOEXEC));
  if (in.get() < 0) RaiseInOut("Nie można otworzyć pliku", src, errno);
  // The destination could not be deleted (read-only, in use): keep it.
  if (pf::FileExists(dst)) return;
  Descriptor out(::open(pf::HostPath(dst).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (out.get() < 0) RaiseInOut("Nie można utworzyć pliku", dst, errno);
  char buffer[kCopyBlock];
  while (true) {
    ssize_t got = ::read(in.get(), buffer, sizeof(buffer));
    if (got < 0) {
      if (errno == EINTR) continue;
      RaiseInOut("Błąd odczytu pliku", src, errno);
    }
    if (got == 0) break;
    // A copy cut short must not pass for a whole one.
    if (!WriteWhole(out.get(), buffer, static_cast<size_t>(got))) {
      RaiseInOut("Błąd zapisu pliku", dst, errno);
    }
  }
  if (!out.Close()) RaiseInOut("Błąd zapisu pliku", dst, errno);
}

std::string KatalogTymczasowy() { return pf::GetTempPathW(); }

}  // namespace kestrova::install
