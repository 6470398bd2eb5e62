/*
 * Holds a named lock through an open file: the returned object owns the descriptor, and destroying
 * it drops the lock.
 */
#include "platform/instance_lock.h"

#include <sys/file.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "platform/machine.h"

namespace kestrova::platform {

std::optional<InstanceLock> InstanceLock::TryAcquire(const std::string& name) {
  const std::filesystem::path folder = Machine::Current().Root() / "locks";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  HostFile file = HostFile::OpenOrCreate(folder / (name + ".lock"), 0600, ec);
  if (!file.IsOpen()) return std::nullopt;
  int rc;
  do {
    // LOCK_NB makes a held lock fail at once; only an interrupting signal is retried.
    rc = ::flock(file.Descriptor(), LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) return std::nullopt;
  return InstanceLock(std::move(file));
}

}  // namespace kestrova::platform
