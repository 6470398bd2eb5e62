// Running processes and top-level windows, as the setup needs them to stop
// running copies of the product before it replaces their files.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrova::platform {

/// An operating-system error raised to the caller (a refused termination).
class OsError : public std::runtime_error {
 public:
  OsError(const std::string& what, int code) : std::runtime_error(what), code_(code) {}
  int code() const { return code_; }

 private:
  int code_;
};

struct ProcessEntry {
  uint32_t pid = 0;
  std::string imageName;  // executable file name without a path, whole
};

class Processes {
 public:
  virtual ~Processes() = default;
  /// The running processes; nullopt when no snapshot can be taken.
  virtual std::optional<std::vector<ProcessEntry>> Snapshot() = 0;
  /// True when the process exists and may be terminated by us.
  virtual bool CanOpen(uint32_t pid) = 0;
  /// Ends the process with the exit code; raises OsError when refused.
  virtual void Terminate(uint32_t pid, uint32_t exitCode) = 0;
};

using WindowHandle = uint64_t;

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  /// The first top-level window of the class; nullopt when none exists.
  virtual std::optional<WindowHandle> FindWindowByClass(const std::string& className) = 0;
  /// Sends a close request and waits at most timeoutMs for it to be handled.
  virtual void SendCloseRequest(WindowHandle window, int timeoutMs) = 0;
  virtual bool IsWindow(WindowHandle window) = 0;
  /// The id of the window's process, 0 when unknown.
  virtual uint32_t WindowProcessId(WindowHandle window) = 0;
};

}  // namespace kestrova::platform
