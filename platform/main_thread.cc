/*
 * Lets other threads have steps run by the thread that created the object. RunAndWait queues a
 * step and blocks until ProcessPending has run it, so the owner must keep calling ProcessPending
 * or RunUntil. The owner's own steps run at once, since waiting for itself would never end.
 */
#include "platform/main_thread.h"

#include <chrono>

namespace kestrova::platform {

QueuedMainThread::QueuedMainThread() : owner_(std::this_thread::get_id()) {}

void QueuedMainThread::RunAndWait(const std::function<void()>& step) {
  if (std::this_thread::get_id() == owner_) {
    step();
    return;
  }
  Pending pending{step, false};
  std::unique_lock lock(mutex_);
  queue_.push_back(&pending);
  changed_.notify_all();
  if (wake_) {
    // Unlocked, so that a callback which enters this object again does not block on the mutex.
    lock.unlock();
    wake_();
    lock.lock();
  }
  changed_.wait(lock, [&] { return pending.finished; });
}

int QueuedMainThread::ProcessPending() {
  int ran = 0;
  for (;;) {
    Pending* next;
    {
      std::lock_guard lock(mutex_);
      if (queue_.empty()) return ran;
      next = queue_.front();
      queue_.pop_front();
    }
    next->step();
    ++ran;
    std::lock_guard lock(mutex_);
    // Once this is set and the lock released, the waiting thread may return and its Pending is
    // gone, so next must not be used after that.
    next->finished = true;
    changed_.notify_all();
  }
}

void QueuedMainThread::RunUntil(const std::function<bool()>& done) {
  while (!done()) {
    ProcessPending();
    std::unique_lock lock(mutex_);
    // The timeout makes done() be asked again about every 5 ms even when no step arrives.
    changed_.wait_for(lock, std::chrono::milliseconds(5), [&] { return !queue_.empty(); });
  }
  ProcessPending();
}

}  // namespace kestrova::platform
