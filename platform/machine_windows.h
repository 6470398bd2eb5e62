// The machine's own table of top-level windows. On Windows every program of
// the product has a window of its class whether or not it is shown, and the
// setup finds and closes the programs by those windows. Here a program
// enters its window class and its process into the table of its machine
// (<root>/windows/) when it starts, with a display or without one, so that
// FindWindowW and the close request reach a program running headless too.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/processes.h"

namespace kestrova::platform {

/// This process's entry in the current machine's window table, for the life
/// of the object. An entry that stays behind a process that ended without
/// removing it (killed) is stale and never found.
class WindowRegistration {
 public:
  /// Enters CLASS_NAME (letters, digits and "_") for this process. An entry
  /// that cannot be written leaves the object without one (Registered()
  /// false); the program runs on.
  static WindowRegistration Register(const std::string& className);

  WindowRegistration() = default;
  ~WindowRegistration();
  WindowRegistration(WindowRegistration&& other) noexcept;
  WindowRegistration& operator=(WindowRegistration&& other) noexcept;
  WindowRegistration(const WindowRegistration&) = delete;
  WindowRegistration& operator=(const WindowRegistration&) = delete;

  bool Registered() const { return !entry_.empty(); }

 private:
  std::filesystem::path entry_;
};

/// The windows of the current machine's table, and behind them those of
/// DISPLAY (null: no display) for a window no program entered. A window of
/// the table is found only while its process lives (the same process, not a
/// later one given its id) and runs a program of this machine. Its close
/// request goes to the program's window of that class on the display when
/// it shows one, otherwise it is a termination request (SIGTERM) that the
/// program handles as its close; either way the request waits at most its
/// time-out for the program to end.
std::unique_ptr<WindowSystem> MakeMachineWindowSystem(std::unique_ptr<WindowSystem> display);

}  // namespace kestrova::platform
