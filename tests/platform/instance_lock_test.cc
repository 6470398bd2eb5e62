// One running copy per machine: the lock is taken once, given back when its
// holder ends in any way, and belongs to the machine root.
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/scratch_machine.h"

namespace kestrova::platform {
namespace {

using testing_support::ScratchMachine;

TEST(InstanceLockTest, ASecondHolderIsRefusedUntilTheFirstLetsGo) {
  ScratchMachine machine;
  std::optional<InstanceLock> first = InstanceLock::TryAcquire("Aktualizator");
  ASSERT_TRUE(first);
  EXPECT_FALSE(InstanceLock::TryAcquire("Aktualizator"));
  EXPECT_TRUE(InstanceLock::TryAcquire("Kestro"));  // another name is another lock
  first.reset();
  EXPECT_TRUE(InstanceLock::TryAcquire("Aktualizator"));
}

// A waiting holder gets the lock as soon as the first lets go, and gives up
// after its bound while the first keeps it.
TEST(InstanceLockTest, AWaitingHolderGetsTheLockWhenTheFirstLetsGoOrGivesUpAfterItsBound) {
  using namespace std::chrono;
  ScratchMachine machine;
  std::optional<InstanceLock> first = InstanceLock::TryAcquire("Instalator");
  ASSERT_TRUE(first);
  const auto start = steady_clock::now();
  EXPECT_FALSE(InstanceLock::Acquire("Instalator", 300));
  EXPECT_GE(steady_clock::now() - start, milliseconds(300));

  std::thread release([&] {
    std::this_thread::sleep_for(milliseconds(300));
    first.reset();
  });
  EXPECT_TRUE(InstanceLock::Acquire("Instalator", 20000));
  release.join();
}

TEST(InstanceLockTest, AKilledHolderLeavesTheLockFree) {
  ScratchMachine machine;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  if (holder == 0) {
    std::optional<InstanceLock> lock = InstanceLock::TryAcquire("Aktualizator");
    const char byte = lock ? '1' : '0';
    (void)!write(ready[1], &byte, 1);
    pause();
    _exit(0);
  }
  close(ready[1]);
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  close(ready[0]);
  ASSERT_EQ(byte, '1');
  EXPECT_FALSE(InstanceLock::TryAcquire("Aktualizator"));
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_TRUE(InstanceLock::TryAcquire("Aktualizator"));
}

}  // namespace
}  // namespace kestrova::platform
