// What a window toolkit gives the updater: its event loop (timers, the
// hand-over from the worker's thread, the end of the program) and, where a
// display exists, its window. The Qt front serves Linux, the Win32 front
// Windows; the updater's course (updater_course.h) runs on either.
#pragma once

#include <chrono>
#include <functional>

#include "tools/aktualizator/updater_view.h"

namespace kestrova::aktualizator {

class UpdaterLoop {
 public:
  virtual ~UpdaterLoop() = default;
  /// Runs STEP once on the loop's thread after WAIT.
  virtual void After(std::chrono::milliseconds wait, std::function<void()> step) = 0;
  /// Runs STEP on the loop's thread every INTERVAL until StopRepeating().
  virtual void Repeat(std::chrono::milliseconds interval, std::function<void()> step) = 0;
  virtual void StopRepeating() = 0;
  /// Any thread: runs STEP on the loop's thread as soon as it can.
  virtual void Wake(std::function<void()> step) = 0;
  /// Ends the loop; Run() then returns CODE.
  virtual void Exit(int code) = 0;
};

class UpdaterFront {
 public:
  virtual ~UpdaterFront() = default;
  virtual UpdaterLoop& Loop() = 0;
  /// The window; null when the updater runs headless.
  virtual UpdaterView* View() = 0;
  /// The window shown is itself the window of class kUpdaterWindowClass
  /// that the setup finds; otherwise the program enters one in the
  /// machine's window table.
  virtual bool WindowIsOfTheClass() const = 0;
  /// Runs the loop until Exit() or until the window is closed (then 0).
  virtual int Run() = 0;
};

}  // namespace kestrova::aktualizator
