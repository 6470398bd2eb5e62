// The hand-off to the main thread carried out by the window's message loop:
// the step waits in a queue, a message posted to the wizard's window
// (PostMessageW) wakes the loop, and the window runs what waits while the
// calling thread blocks until its step has run. The wizard uses it for the
// downloader's log lines and window updates.
#pragma once

#include <functional>

#include "platform/main_thread.h"
#include "platform/win32/windows_api.h"

namespace kestrova::app::win32 {

/// The message that wakes the window for the steps waiting.
inline constexpr UINT kRunStepsMessage = WM_APP + 1;

class Win32MainThread : public platform::MainThread {
 public:
  /// Made on the main thread, the thread of the window.
  Win32MainThread();
  /// WINDOW receives kRunStepsMessage from now on and calls RunWaiting()
  /// for it; set before another thread hands over.
  void Attach(HWND window);
  void RunAndWait(const std::function<void()>& step) override;
  /// Runs every step waiting now. Main thread only.
  int RunWaiting() { return queue_.ProcessPending(); }

 private:
  platform::QueuedMainThread queue_;
};

}  // namespace kestrova::app::win32
