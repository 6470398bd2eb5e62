#include "platform/instance_lock.h"

#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/host_file.h"
#include "platform/machine.h"

namespace kestrova::platform {

// The open lock file; closing it drops the lock.
struct InstanceLock::Hold {
  HostFile file;
};

InstanceLock::InstanceLock(std::unique_ptr<Hold> hold) : hold_(std::move(hold)) {}
InstanceLock::~InstanceLock() = default;
InstanceLock::InstanceLock(InstanceLock&&) noexcept = default;
InstanceLock& InstanceLock::operator=(InstanceLock&&) noexcept = default;

std::optional<InstanceLock> InstanceLock::TryAcquire(const std::string& name) {
  const std::filesystem::path folder = Machine::Current().Root() / "locks";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  HostFile file = HostFile::OpenOrCreate(folder / (name + ".lock"), 0600, ec);
  if (!file.IsOpen()) return std::nullopt;
  int rc;
  do {
    rc = ::flock(file.Descriptor(), LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return std::nullopt;
  return InstanceLock(std::make_unique<Hold>(Hold{std::move(file)}));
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
