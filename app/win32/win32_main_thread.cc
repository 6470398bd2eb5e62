#include "app/win32/win32_main_thread.h"

namespace kestrova::app::win32 {

Win32MainThread::Win32MainThread() = default;

void Win32MainThread::Attach(HWND window) {
  // A failed post (the window is gone) leaves the step queued: the loop's
  // owner serves what waits before the window ends (RunWaiting).
  queue_.SetWakeUp([window] { ::PostMessageW(window, kRunStepsMessage, 0, 0); });
}

void Win32MainThread::RunAndWait(const std::function<void()>& step) { queue_.RunAndWait(step); }

}  // namespace kestrova::app::win32
