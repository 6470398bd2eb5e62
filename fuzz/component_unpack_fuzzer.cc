// A component archive on any bytes, unpacked as the setup unpacks the
// program files into their folder: whatever the archive holds, nothing is
// written outside the target folder, no file gets write access for others,
// no link is made, and a failure leaves no temporary file behind.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "net/component_unpack.h"
#include "platform/machine.h"

namespace {

namespace fs = std::filesystem;

// A machine of this process's own, made once.
const fs::path& Root() {
  static const fs::path root = [] {
    fs::path made = fs::temp_directory_path() / ("kv-unpack-fuzz-" + std::to_string(::getpid()));
    fs::remove_all(made);
    fs::create_directories(made / "drive_c" / "Cel");
    kestrova::platform::Machine::UseRoot(made);
    return made;
  }();
  return root;
}

// Every entry below the machine root must be the target folder or below it,
// a plain file or folder, not writable by others, and no temporary file of
// a replacement may be left.
// The mark of this process's temporary files.
const std::string& OwnTemporaryMark() {
  static const std::string mark = ".tmp-" + std::to_string(::getpid()) + "-";
  return mark;
}

void CheckMachine(const fs::path& root) {
  const fs::path target = root / "drive_c" / "Cel";
  const std::string& ownTemporary = OwnTemporaryMark();
  for (auto it = fs::recursive_directory_iterator(root); it != fs::end(it); ++it) {
    const fs::path& path = it->path();
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) std::abort();
    const bool inside = path == target || path.string().rfind(target.string() + "/", 0) == 0;
    const bool onTheWay = path == root / "drive_c";
    if (!inside && !onTheWay) std::abort();
    if (S_ISLNK(st.st_mode)) std::abort();
    if (S_ISREG(st.st_mode) && (st.st_mode & S_IWOTH)) std::abort();
    // A replacement of this process that was not removed (an archive
    // naming its own entry so is not unpacked: see below).
    if (path.filename().string().find(ownTemporary) != std::string::npos) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path& root = Root();
  std::string_view archive(reinterpret_cast<const char*>(data), size);
  // An entry named with this process's own temporary mark would be told
  // from a left-over replacement only by reading the archive: such inputs
  // are passed over (entry names stand in the archive byte for byte).
  if (archive.find(OwnTemporaryMark()) != std::string_view::npos) return -1;
  try {
    kestrova::net::UnpackComponent(archive, "C:\\Cel\\");
  } catch (const std::exception&) {
    // A damaged or refused archive: the caller's failure, not a crash.
  }
  CheckMachine(root);
  // The next input starts from an empty folder.
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root / "drive_c" / "Cel", ec)) {
    fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(entry.path(), ec);
  }
  return 0;
}
