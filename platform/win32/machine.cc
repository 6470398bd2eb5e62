// The machine on Windows. With no root named (the real program) the
// machine is the computer itself: a Windows path is its own host path. With
// a root named (KESTROVA_ROOT, or a test's ScopedMachineRoot) the machine is
// a folder, drive X: being <root>\drive_x, as on the emulated machine, so
// that a test works in a folder of its own.
#include "platform/machine.h"

#include <mutex>
#include <optional>
#include <vector>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"
#include "platform/windows_names.h"

namespace kestrova::platform {
namespace fs = std::filesystem;
namespace {

// The root of the current machine once settled: empty for the computer
// itself. Both threads ask for it, so it is read and switched under the lock.
std::mutex g_machine_mutex;
std::optional<fs::path> g_root;

fs::path Absolute(const fs::path& root) {
  std::error_code ec;
  fs::path absolute = fs::absolute(root, ec);
  return ec ? root : absolute;
}

}  // namespace

Machine::Machine(fs::path root) : root_(std::move(root)) {}

fs::path Machine::DefaultRoot() {
  const DWORD needed = ::GetEnvironmentVariableW(L"KESTROVA_ROOT", nullptr, 0);
  if (needed <= 1) return {};
  std::wstring value(needed, L'\0');
  const DWORD got = ::GetEnvironmentVariableW(L"KESTROVA_ROOT", value.data(), needed);
  value.resize(got < needed ? got : 0);
  return fs::path(value);
}

Machine Machine::Current() {
  std::lock_guard lock(g_machine_mutex);
  if (!g_root) {
    const fs::path root = DefaultRoot();
    g_root = root.empty() ? root : Absolute(root);
  }
  return Machine(*g_root);
}

fs::path Machine::UseRoot(const fs::path& root) {
  std::lock_guard lock(g_machine_mutex);
  fs::path old;
  if (g_root) {
    old = *g_root;
  } else {
    old = DefaultRoot();
    if (!old.empty()) old = Absolute(old);
  }
  g_root = root.empty() ? root : Absolute(root);
  return old;
}

std::string SettleMachineRoot() {
  const fs::path root = Machine::Current().Root();
  if (root.empty()) return {};
  const DWORD attributes = ::GetFileAttributesW(root.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return "The machine root " + win32::PathUtf8(root) + " (KESTROVA_ROOT) is not a folder";
  }
  return {};
}

fs::path Machine::DriveDir(char letter) const {
  const char lower = static_cast<char>(letter | 0x20);
  if (root_.empty()) {
    return fs::path(std::wstring{static_cast<wchar_t>(lower & ~0x20), L':', L'\\'});
  }
  return root_ / (std::string("drive_") + lower);
}

fs::path Machine::HostPath(std::string_view windowsPath) const {
  char drive;
  std::vector<std::string> parts;
  SplitWindowsPath(windowsPath, drive, parts);
  // The volume itself finds a name whatever its letter case.
  std::wstring host = DriveDir(drive).native();
  for (const auto& part : parts) {
    if (host.back() != L'\\') host += L'\\';
    host += win32::Wide(WindowsRefusesName(part) ? RefusedComponent(part) : part);
  }
  return fs::path(host);
}

std::string Machine::WindowsPath(const fs::path& hostPath) const {
  std::wstring native = hostPath.native();
  for (wchar_t& c : native) {
    if (c == L'/') c = L'\\';
  }
  if (root_.empty()) return win32::Narrow(native);
  const fs::path normal = fs::path(native).lexically_normal();
  const fs::path relative = normal.lexically_relative(root_.lexically_normal());
  auto it = relative.begin();
  if (relative.empty() || it == relative.end()) return win32::Narrow(native);
  const std::wstring first = it->native();
  if (first.size() != 7 || first.rfind(L"drive_", 0) != 0) return win32::Narrow(native);
  std::string out;
  out += static_cast<char>(first[6] & ~0x20);
  out += ":";
  ++it;
  if (it == relative.end()) return out + "\\";
  for (; it != relative.end(); ++it) {
    if (it->empty()) continue;
    out += "\\";
    out += win32::PathUtf8(*it);
  }
  if (!native.empty() && native.back() == L'\\' && out.back() != '\\') out += "\\";
  return out;
}

fs::path HostPath(std::string_view windowsPath) { return Machine::Current().HostPath(windowsPath); }

}  // namespace kestrova::platform
