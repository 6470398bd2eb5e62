#include "platform/machine_windows.h"

#include <signal.h>

#include <chrono>
#include <map>
#include <optional>
#include <system_error>
#include <thread>

#include "platform/case_fold.h"
#include "platform/emulated/host_spawn.h"
#include "platform/file_system.h"
#include "platform/host_processes.h"
#include "platform/machine.h"
#include "platform/replace_file.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;

// Handles of the table's windows carry this bit above the process id; the
// display's window ids (29 bits) never do.
constexpr WindowHandle kTableWindow = WindowHandle{1} << 62;

fs::path TableDir() { return Machine::Current().Root() / "windows"; }

bool IsClassName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

// One entry of the table: "<class>.<pid>" holding the process's start time.
struct TableEntry {
  std::string className;
  uint32_t pid = 0;
  fs::path file;
};

std::optional<TableEntry> ParseEntry(const fs::path& file) {
  const std::string name = file.filename().string();
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  TableEntry entry;
  entry.className = name.substr(0, dot);
  try {
    std::size_t used = 0;
    const unsigned long pid = std::stoul(name.substr(dot + 1), &used);
    if (used != name.size() - dot - 1 || pid == 0 || pid > UINT32_MAX) return std::nullopt;
    entry.pid = static_cast<uint32_t>(pid);
  } catch (const std::exception&) {
    return std::nullopt;
  }
  entry.file = file;
  return entry;
}

// The entry's process still runs: the same process that wrote it (its start
// time), running a program of this machine, so that a planted or stale
// entry never leads the close request to another process.
bool EntryLives(const TableEntry& entry) {
  if (!ProcessAlive(static_cast<pid_t>(entry.pid))) return false;
  const std::optional<std::string> written = ReadFileStart(entry.file, 32);
  if (!written) return false;
  const unsigned long long start = ProcessStartTime(static_cast<pid_t>(entry.pid));
  return start != 0 && *written == std::to_string(start) + "\n" && RunsProgramOfMachine(entry.pid);
}

class MachineWindows : public WindowSystem {
 public:
  explicit MachineWindows(std::unique_ptr<WindowSystem> display) : display_(std::move(display)) {}

  std::optional<WindowHandle> FindWindowByClass(const std::string& className) override {
    if (std::optional<TableEntry> entry = LiveEntry(className, 0)) {
      const WindowHandle handle = kTableWindow | entry->pid;
      classes_[handle] = entry->className;
      return handle;
    }
    return display_ ? display_->FindWindowByClass(className) : std::nullopt;
  }

  void SendCloseRequest(WindowHandle window, int timeoutMs) override {
    if ((window & kTableWindow) == 0) {
      if (display_) display_->SendCloseRequest(window, timeoutMs);
      return;
    }
    const uint32_t pid = static_cast<uint32_t>(window & ~kTableWindow);
    if (!IsWindow(window)) return;
    if (std::optional<WindowHandle> shown = ShownWindow(window, pid)) {
      display_->SendCloseRequest(*shown, timeoutMs);
    } else {
      kill(static_cast<pid_t>(pid), SIGTERM);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (IsWindow(window) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  bool IsWindow(WindowHandle window) override {
    if ((window & kTableWindow) == 0) return display_ && display_->IsWindow(window);
    const auto known = classes_.find(window);
    if (known == classes_.end()) return false;
    return LiveEntry(known->second, static_cast<uint32_t>(window & ~kTableWindow)).has_value();
  }

  uint32_t WindowProcessId(WindowHandle window) override {
    if ((window & kTableWindow) == 0) return display_ ? display_->WindowProcessId(window) : 0;
    return IsWindow(window) ? static_cast<uint32_t>(window & ~kTableWindow) : 0;
  }

 private:
  // The first live entry of CLASS_NAME (any letter case, as FindWindowW
  // compares), of process PID when it is not 0. Stale entries found on the
  // way are removed.
  std::optional<TableEntry> LiveEntry(const std::string& className, uint32_t pid) {
    std::error_code ec;
    if (!fs::is_directory(fs::symlink_status(TableDir(), ec))) return std::nullopt;
    for (fs::directory_iterator it(TableDir(), ec), end; !ec && it != end; it.increment(ec)) {
      std::optional<TableEntry> entry = ParseEntry(it->path());
      if (!entry || !EqualsIgnoreCase(entry->className, className)) continue;
      if (pid != 0 && entry->pid != pid) continue;
      if (EntryLives(*entry)) return entry;
      if (!ProcessAlive(static_cast<pid_t>(entry->pid))) RemoveFile(entry->file);
    }
    return std::nullopt;
  }

  // The window the table's program shows on the display for the same class.
  std::optional<WindowHandle> ShownWindow(WindowHandle window, uint32_t pid) {
    if (!display_) return std::nullopt;
    const std::optional<WindowHandle> shown = display_->FindWindowByClass(classes_[window]);
    if (shown && display_->WindowProcessId(*shown) == pid) return shown;
    return std::nullopt;
  }

  std::unique_ptr<WindowSystem> display_;
  std::map<WindowHandle, std::string> classes_;  // of the handles handed out
};

}  // namespace

WindowRegistration WindowRegistration::Register(const std::string& className) {
  WindowRegistration registration;
  const uint32_t pid = CurrentProcessId();
  const unsigned long long start = ProcessStartTime(static_cast<pid_t>(pid));
  if (!IsClassName(className) || start == 0) return registration;
  std::error_code ec;
  fs::create_directories(TableDir(), ec);
  // The table is a folder of the machine, never followed through a link.
  if (!fs::is_directory(fs::symlink_status(TableDir(), ec))) return registration;
  const fs::path entry = TableDir() / (className + "." + std::to_string(pid));
  if (!ReplaceFileWith(entry, std::to_string(start) + "\n", ec)) return registration;
  registration.entry_ = entry;
  return registration;
}

WindowRegistration::~WindowRegistration() {
  if (!entry_.empty()) RemoveFile(entry_);
}

WindowRegistration::WindowRegistration(WindowRegistration&& other) noexcept
    : entry_(std::move(other.entry_)) {
  other.entry_.clear();
}

WindowRegistration& WindowRegistration::operator=(WindowRegistration&& other) noexcept {
  if (this != &other) {
    if (!entry_.empty()) RemoveFile(entry_);
    entry_ = std::move(other.entry_);
    other.entry_.clear();
  }
  return *this;
}

std::unique_ptr<WindowSystem> MakeMachineWindowSystem(std::unique_ptr<WindowSystem> display) {
  return std::make_unique<MachineWindows>(std::move(display));
}

}  // namespace kestrova::platform
