// The hand-off of steps to the main thread served by a queue.
#include "platform/main_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kestrova::platform {
namespace {

TEST(QueuedMainThreadTest, AHandedOverStepWakesItsOwnerOnceItIsQueued) {
  QueuedMainThread mainThread;
  std::mutex mutex;
  std::condition_variable woken;
  int wakes = 0;
  mainThread.SetWakeUp([&] {
    std::lock_guard lock(mutex);
    ++wakes;
    woken.notify_all();
  });
  const auto owner = std::this_thread::get_id();
  std::atomic<bool> ranOnOwner{false};
  std::thread worker(
      [&] { mainThread.RunAndWait([&] { ranOnOwner = std::this_thread::get_id() == owner; }); });
  {
    // The owner looks only when woken, and then finds the step waiting.
    std::unique_lock lock(mutex);
    EXPECT_TRUE(woken.wait_for(lock, std::chrono::seconds(10), [&] { return wakes == 1; }));
  }
  EXPECT_EQ(mainThread.ProcessPending(), 1);
  worker.join();
  EXPECT_TRUE(ranOnOwner);
  EXPECT_EQ(wakes, 1);

  // On the owner's own thread a step runs at once, without a wake.
  bool ran = false;
  mainThread.RunAndWait([&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_EQ(wakes, 1);
}

}  // namespace
}  // namespace kestrova::platform
