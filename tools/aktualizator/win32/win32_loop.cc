#include "tools/aktualizator/win32/win32_loop.h"

#include <algorithm>
#include <utility>

namespace kestrova::aktualizator::win32 {

Win32Loop::Win32Loop() : threadId_(GetCurrentThreadId()) {
  // The thread's message queue exists before another thread posts to it.
  MSG message;
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

UINT_PTR Win32Loop::StartTimer(std::chrono::milliseconds wait) {
  // SetTimer's range: at least USER_TIMER_MINIMUM, at most about 24 days.
  const long long ms = std::clamp<long long>(wait.count(), USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  if (window_) {
    const UINT_PTR id = nextId_++;
    return SetTimer(window_, id, static_cast<UINT>(ms), nullptr) ? id : 0;
  }
  // A thread's timer: Windows chooses its number.
  return SetTimer(nullptr, 0, static_cast<UINT>(ms), nullptr);
}

void Win32Loop::StopTimer(UINT_PTR id) {
  KillTimer(window_, id);
  timers_.erase(id);
}

void Win32Loop::After(std::chrono::milliseconds wait, std::function<void()> step) {
  const UINT_PTR id = StartTimer(wait);
  if (id) timers_[id] = {std::move(step), false};
}

void Win32Loop::Repeat(std::chrono::milliseconds interval, std::function<void()> step) {
  StopRepeating();
  repeating_ = StartTimer(interval);
  if (repeating_) timers_[repeating_] = {std::move(step), true};
}

void Win32Loop::StopRepeating() {
  if (repeating_) StopTimer(repeating_);
  repeating_ = 0;
}

void Win32Loop::Wake(std::function<void()> step) {
  {
    std::lock_guard lock(wokenMutex_);
    woken_.push_back(std::move(step));
  }
  // To the window, whose messages also run while it is moved or sized; to
  // the thread when it has none (or has just lost it).
  if (!window_ || !PostMessageW(window_, kWakeMessage, 0, 0)) {
    PostThreadMessageW(threadId_, kWakeMessage, 0, 0);
  }
}

void Win32Loop::Exit(int code) {
  if (exited_) return;
  exited_ = true;
  code_ = code;
  PostQuitMessage(code);
}

void Win32Loop::RunTimer(UINT_PTR id) {
  const auto found = timers_.find(id);
  if (found == timers_.end()) return;
  std::function<void()> step = found->second.step;
  if (!found->second.repeating) StopTimer(id);
  step();
}

void Win32Loop::RunWoken() {
  for (;;) {
    std::function<void()> step;
    {
      std::lock_guard lock(wokenMutex_);
      if (woken_.empty()) return;
      step = std::move(woken_.front());
      woken_.pop_front();
    }
    step();
  }
}

bool Win32Loop::Handle(UINT message, WPARAM wParam) {
  if (message == WM_TIMER) {
    RunTimer(static_cast<UINT_PTR>(wParam));
    return true;
  }
  if (message == kWakeMessage) {
    RunWoken();
    return true;
  }
  return false;
}

int Win32Loop::Run() {
  MSG message;
  for (;;) {
    const BOOL got = GetMessageW(&message, nullptr, 0, 0);
    if (got == 0) break;  // WM_QUIT
    if (got < 0) return 1;
    // The thread's own timers and wake-ups have no window to go to.
    if (message.hwnd == nullptr && Handle(message.message, message.wParam)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return exited_ ? code_ : static_cast<int>(message.wParam);
}

}  // namespace kestrova::aktualizator::win32
