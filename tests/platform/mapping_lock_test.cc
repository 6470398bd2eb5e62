// The machine-wide hold on a mapping name: one holder at a time, across
// processes and threads, a bounded wait, and lock files that stay in their
// folder whatever the name.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/file_mapping.h"
#include "scratch_machine.h"

namespace kestrova::platform {
namespace {

using testing_support::ScratchMachine;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(NamedMappingLockTest, OneHolderAtATimeAndABoundedWait) {
  ScratchMachine machine;
  std::error_code ec;
  NamedMappingLock first = NamedMappingLock::Acquire("UpdatesFundusze", 0ms, ec);
  ASSERT_TRUE(first.Held()) << ec.message();

  // Another thread's attempt (a lock file opened anew) waits, then gives up.
  int waited = 0;
  NamedMappingLock second =
      NamedMappingLock::Acquire("UpdatesFundusze", 30ms, ec, [&] { ++waited; });
  EXPECT_FALSE(second.Held());
  EXPECT_EQ(ec, std::errc::timed_out);
  EXPECT_EQ(waited, 1);
  // Other names are free.
  EXPECT_TRUE(NamedMappingLock::Acquire("UpdatesAkcje", 0ms, ec).Held());

  // Another process sees the name held too.
  pid_t child = fork();
  if (child == 0) {
    std::error_code childError;
    _exit(NamedMappingLock::Acquire("UpdatesFundusze", 20ms, childError).Held() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  first = NamedMappingLock();  // let go
  EXPECT_TRUE(NamedMappingLock::Acquire("UpdatesFundusze", 0ms, ec).Held());
}

TEST(NamedMappingLockTest, AHolderThatDiesLetsGo) {
  ScratchMachine machine;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t child = fork();
  if (child == 0) {
    std::error_code childError;
    NamedMappingLock held = NamedMappingLock::Acquire("UpdatesNC", 0ms, childError);
    char c = held.Held() ? 'y' : 'n';
    (void)!write(ready[1], &c, 1);
    pause();
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  std::error_code ec;
  EXPECT_FALSE(NamedMappingLock::Acquire("UpdatesNC", 0ms, ec).Held());
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_TRUE(NamedMappingLock::Acquire("UpdatesNC", 1s, ec).Held()) << ec.message();
  close(ready[0]);
  close(ready[1]);
}

TEST(NamedMappingLockTest, LockFilesStayInTheirFolder) {
  ScratchMachine machine;
  EXPECT_EQ(NamedMappingLockFile("Updates../../x").parent_path(), NamedObjectFolder());
  EXPECT_EQ(NamedMappingLockFile("Updates../../x").filename(), "Updates%2E%2E%2F%2E%2E%2Fx.lock");
  EXPECT_EQ(NamedMappingLockFile("UpdatesIndexy_GPW").filename(), "UpdatesIndexy_GPW.lock");
  // A link planted at the lock file's name is not followed.
  const fs::path target = machine.Root() / "elsewhere";
  testing_support::WriteHostFile(target, "x");
  fs::create_directories(NamedObjectFolder());
  fs::create_symlink(target, NamedMappingLockFile("UpdatesLink"));
  std::error_code ec;
  EXPECT_FALSE(NamedMappingLock::Acquire("UpdatesLink", 0ms, ec).Held());
  EXPECT_EQ(testing_support::ReadHostFile(target), "x");
}

}  // namespace
}  // namespace kestrova::platform
