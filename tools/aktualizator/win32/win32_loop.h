// The Win32 message loop behind the updater: timers by SetTimer, the steps
// of other threads by a posted message. With a window its timers and
// messages are the window's (so that they also arrive while the window is
// moved or sized, when Windows runs a loop of its own); without one they
// are the thread's.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <mutex>

#include "tools/aktualizator/updater_front.h"

namespace kestrova::aktualizator::win32 {

/// The message that carries the other threads' steps.
inline constexpr UINT kWakeMessage = WM_APP + 1;

class Win32Loop : public UpdaterLoop {
 public:
  Win32Loop();
  /// From now on timers and messages go to WINDOW (null: the thread).
  void SetWindow(HWND window) { window_ = window; }

  void After(std::chrono::milliseconds wait, std::function<void()> step) override;
  void Repeat(std::chrono::milliseconds interval, std::function<void()> step) override;
  void StopRepeating() override;
  void Wake(std::function<void()> step) override;
  void Exit(int code) override;

  /// Runs the messages until Exit() or WM_QUIT; its code.
  int Run();
  /// A timer or a wake-up message of this loop, for a window procedure;
  /// true when it was one.
  bool Handle(UINT message, WPARAM wParam);

 private:
  struct Timer {
    std::function<void()> step;
    bool repeating = false;
  };
  UINT_PTR StartTimer(std::chrono::milliseconds wait);
  void StopTimer(UINT_PTR id);
  void RunTimer(UINT_PTR id);
  void RunWoken();

  DWORD threadId_;
  HWND window_ = nullptr;
  UINT_PTR nextId_ = 1;
  std::map<UINT_PTR, Timer> timers_;
  UINT_PTR repeating_ = 0;
  std::mutex wokenMutex_;
  std::deque<std::function<void()>> woken_;
  bool exited_ = false;
  int code_ = 0;
};

}  // namespace kestrova::aktualizator::win32
