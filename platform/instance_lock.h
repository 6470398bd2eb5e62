// One running copy of a program per machine: on Windows a named mutex; on
// the emulated machine a lock file below the machine root, held with an
// advisory lock for as long as the program runs. The system drops either
// when the process ends in any way, so a killed program never blocks the
// next one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kestrova::platform {

class InstanceLock {
 public:
  /// Takes the lock NAME of the current machine without waiting; nothing
  /// when another process holds it (or the lock file cannot be made).
  static std::optional<InstanceLock> TryAcquire(const std::string& name);
  /// As TryAcquire, but waits up to WAIT_MS for another holder to let go
  /// (looking again every 100 ms); nothing when it still holds the lock.
  static std::optional<InstanceLock> Acquire(const std::string& name, uint32_t waitMs);

  ~InstanceLock();
  InstanceLock(InstanceLock&&) noexcept;
  InstanceLock& operator=(InstanceLock&&) noexcept;

 private:
  struct Hold;  // what the host holds the lock with
  explicit InstanceLock(std::unique_ptr<Hold> hold);
  std::unique_ptr<Hold> hold_;
};

}  // namespace kestrova::platform
