// The hand-off from the downloader thread to the main thread: "run this step
// on the main thread and wait until it is done". The wizard carries it out
// with the Qt event loop; tests and the command-line tools with a plain queue.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

namespace kestrova::platform {

class MainThread {
 public:
  virtual ~MainThread() = default;
  /// Runs STEP on the main thread and returns when it has run. Called on the
  /// main thread itself, it runs STEP at once.
  virtual void RunAndWait(const std::function<void()>& step) = 0;
};

/// A main thread served by a queue: the owner thread calls ProcessPending()
/// (or RunUntil) to carry out what other threads handed over.
class QueuedMainThread : public MainThread {
 public:
  QueuedMainThread();
  void RunAndWait(const std::function<void()>& step) override;
  /// Runs every step waiting now; returns how many ran. Owner thread only.
  int ProcessPending();
  /// Serves the queue until DONE returns true. Owner thread only.
  void RunUntil(const std::function<bool()>& done);
  /// WAKE, when set, is called by the handing thread once its step is
  /// queued, so that an owner waiting in an event loop serves it at once
  /// instead of at its next look. Set it before other threads hand over.
  void SetWakeUp(std::function<void()> wake) { wake_ = std::move(wake); }

 private:
  struct Pending {
    std::function<void()> step;
    bool finished = false;
  };
  std::thread::id owner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Pending*> queue_;
  std::function<void()> wake_;
};

}  // namespace kestrova::platform
