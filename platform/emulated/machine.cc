#include "platform/machine.h"

#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/case_fold.h"
#include "platform/windows_names.h"

namespace kestrova::platform {
namespace fs = std::filesystem;
namespace {

// The root of the current machine; empty until first asked for or set. Both
// threads ask for it, so it is read and switched under the lock.
std::mutex g_machine_mutex;
fs::path g_root;

// ROOT taken from the folder the program started in: the setup changes its
// current folder later, and a relative root would then name another machine.
fs::path Absolute(const fs::path& root) {
  std::error_code ec;
  fs::path absolute = fs::absolute(root, ec);
  return ec ? root : absolute;
}

}  // namespace

Machine::Machine(fs::path root) : root_(std::move(root)) {}

fs::path Machine::DefaultRoot() {
  if (const char* env = std::getenv("KESTROVA_ROOT"); env && *env) return fs::path(env);
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    return fs::path(xdg) / "kestrova-machine";
  }
  const char* home = std::getenv("HOME");
  return fs::path(home && *home ? home : "/tmp") / ".local" / "share" / "kestrova-machine";
}

Machine Machine::Current() {
  std::lock_guard lock(g_machine_mutex);
  if (g_root.empty()) g_root = Absolute(DefaultRoot());
  return Machine(g_root);
}

fs::path Machine::UseRoot(const fs::path& root) {
  std::lock_guard lock(g_machine_mutex);
  fs::path old = g_root.empty() ? Absolute(DefaultRoot()) : g_root;
  g_root = root.empty() ? root : Absolute(root);
  return old;
}

std::string SettleMachineRoot() {
  const fs::path root = Machine::Current().Root();
  std::error_code ec;
  const fs::file_status status = fs::status(root, ec);
  if (fs::exists(status) && !fs::is_directory(status)) {
    return "The machine root " + root.string() + " (KESTROVA_ROOT) is not a folder";
  }
  return {};
}

fs::path Machine::DriveDir(char letter) const {
  char lower = static_cast<char>(letter | 0x20);
  return root_ / (std::string("drive_") + lower);
}

fs::path Machine::HostPath(std::string_view windowsPath) const {
  char drive;
  std::vector<std::string> parts;
  SplitWindowsPath(windowsPath, drive, parts);
  fs::path host = DriveDir(drive);
  bool resolving = true;
  for (const auto& part : parts) {
    if (WindowsRefusesName(part)) {
      host /= RefusedComponent(part);
      resolving = false;
      continue;
    }
    if (resolving) {
      std::error_code ec;
      if (fs::exists(fs::symlink_status(host / part, ec))) {
        host /= part;
        continue;
      }
      // Look for the same name in another letter case.
      std::string folded = FoldCase(part);
      std::string found;
      for (fs::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (FoldCase(name) == folded) {
          found = name;
          break;
        }
      }
      if (!found.empty()) {
        host /= found;
        continue;
      }
      resolving = false;
    }
    host /= part;
  }
  return host;
}

std::string Machine::WindowsPath(const fs::path& hostPath) const {
  fs::path normal = hostPath.lexically_normal();
  fs::path relative = normal.lexically_relative(root_);
  auto it = relative.begin();
  if (relative.empty() || it == relative.end()) return hostPath.string();
  std::string first = it->string();
  if (first.size() != 7 || first.rfind("drive_", 0) != 0) return hostPath.string();
  std::string out;
  out += static_cast<char>(first[6] & ~0x20);
  out += ":";
  ++it;
  if (it == relative.end()) return out + "\\";
  for (; it != relative.end(); ++it) {
    if (it->empty()) continue;
    out += "\\";
    out += it->string();
  }
  if (!hostPath.empty() && hostPath.string().back() == '/') out += "\\";
  return out;
}

fs::path HostPath(std::string_view windowsPath) { return Machine::Current().HostPath(windowsPath); }

}  // namespace kestrova::platform
