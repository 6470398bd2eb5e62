// One running copy per machine on Windows: a named mutex (CreateMutexW),
// owned for as long as the program runs. The system gives a mutex whose
// owner ended up to the next one that waits for it, so a killed program
// never blocks the next one.
#include "platform/instance_lock.h"

#include <chrono>
#include <mutex>
#include <set>
#include <thread>

#include "platform/machine.h"
#include "platform/md5.h"
#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace kestrova::platform {
namespace {

// A mutex is owned by a thread and taken again by the same thread without
// waiting; the names this process holds are kept here, so that within one
// process, too, a second holder of a name is refused.
std::mutex g_heldMutex;
std::set<std::string> g_held;

// The names of the computer's session, machine-wide where the system lets
// the program make one ("Global\"); a machine in a folder (the tests) adds
// the folder's mark, so two machines of one computer never share a lock.
std::wstring MutexName(const std::string& name, bool global) {
  std::string full = global ? "Global\\Kestrova." : "Local\\Kestrova.";
  const std::filesystem::path root = Machine::Current().Root();
  if (!root.empty()) full += Md5HexUpper(win32::PathUtf8(root)) + ".";
  return win32::Wide(full + name);
}

HANDLE OpenMutex(const std::string& name) {
  HANDLE mutex = ::CreateMutexW(nullptr, FALSE, MutexName(name, true).c_str());
  if (mutex == nullptr && ::GetLastError() == ERROR_ACCESS_DENIED) {
    mutex = ::CreateMutexW(nullptr, FALSE, MutexName(name, false).c_str());
  }
  return mutex;
}

}  // namespace

struct InstanceLock::Hold {
  std::string name;
  HANDLE mutex = nullptr;
  DWORD owner = 0;  // the thread that owns the mutex
  ~Hold() {
    if (::GetCurrentThreadId() == owner) ::ReleaseMutex(mutex);
    ::CloseHandle(mutex);
    std::lock_guard lock(g_heldMutex);
    g_held.erase(name);
  }
};

InstanceLock::InstanceLock(std::unique_ptr<Hold> hold) : hold_(std::move(hold)) {}
InstanceLock::~InstanceLock() = default;
InstanceLock::InstanceLock(InstanceLock&&) noexcept = default;
InstanceLock& InstanceLock::operator=(InstanceLock&&) noexcept = default;

std::optional<InstanceLock> InstanceLock::TryAcquire(const std::string& name) {
  {
    std::lock_guard lock(g_heldMutex);
    if (!g_held.insert(name).second) return std::nullopt;
  }
  auto hold = std::make_unique<Hold>();
  hold->name = name;
  hold->mutex = OpenMutex(name);
  if (hold->mutex == nullptr) return std::nullopt;
  const DWORD waited = ::WaitForSingleObject(hold->mutex, 0);
  // An abandoned mutex: its owner ended without letting go; it is ours now.
  if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) return std::nullopt;
  hold->owner = ::GetCurrentThreadId();
  return InstanceLock(std::move(hold));
}

std::optional<InstanceLock> InstanceLock::Acquire(const std::string& name, uint32_t waitMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
  while (true) {
    if (std::optional<InstanceLock> lock = TryAcquire(name)) return lock;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
        deadline - now, std::chrono::milliseconds(100)));
  }
}

}  // namespace kestrova::platform
