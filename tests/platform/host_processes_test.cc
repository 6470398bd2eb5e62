#include "platform/host_processes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

#include "platform/real_facilities.h"
#include "support/scratch_machine.h"

namespace kestrova::platform {
namespace {

using testing_support::ChildProcess;
using testing_support::ScratchMachine;

bool InSnapshot(Processes& processes, uint32_t pid, const std::string& image) {
  auto snapshot = processes.Snapshot();
  if (!snapshot) return false;
  return std::any_of(snapshot->begin(), snapshot->end(),
                     [&](const ProcessEntry& e) { return e.pid == pid && e.imageName == image; });
}

TEST(HostProcessesTest, CurrentProcessIdIsTheIdTheSystemShowsForThisProcess) {
  EXPECT_EQ(std::to_string(CurrentProcessId()),
            std::filesystem::read_symlink("/proc/self").string());
}

TEST(HostProcessesTest, SnapshotNamesImagesWhole) {
  ScratchMachine machine;
  // "AktualizatorKV.exe" is longer than the kernel's 15-character short name.
  for (const std::string image : {"Kestrova.exe", "AktualizatorKV.exe", "Kestrova Update.exe"}) {
    SCOPED_TRACE(image);
    auto program = machine.InstallSleep("C:\\Program Files\\Norvik\\Kestrova\\" + image);
    ChildProcess child(program, {"30"});
    ASSERT_TRUE(child.WaitUntilExecuted(program));
    EXPECT_EQ(HostImageName(static_cast<uint32_t>(child.pid())), image);
    HostProcesses processes;
    EXPECT_TRUE(InSnapshot(processes, static_cast<uint32_t>(child.pid()), image));
  }
}

// Two machines on one host: the setup of the one must neither find nor end
// the programs of the other, nor those of the build they came from.
TEST(HostProcessesTest, SnapshotListsOnlyTheProgramsOfThisMachine) {
  ScratchMachine other;
  auto elsewhere = other.InstallSleep("C:\\Program Files\\Norvik\\Kestrova\\Kestro.exe");
  ChildProcess theirs(elsewhere, {"30"});
  ASSERT_TRUE(theirs.WaitUntilExecuted(elsewhere));
  ChildProcess unrelated("/bin/sleep", {"30"});
  ASSERT_TRUE(unrelated.WaitUntilExecuted(std::filesystem::canonical("/bin/sleep")));

  ScratchMachine machine;  // the current machine from here on
  auto program = machine.InstallSleep("C:\\Program Files\\Norvik\\Kestrova\\Kestro.exe");
  ChildProcess ours(program, {"30"});
  ASSERT_TRUE(ours.WaitUntilExecuted(program));
  HostProcesses processes;
  EXPECT_TRUE(InSnapshot(processes, static_cast<uint32_t>(ours.pid()), "Kestro.exe"));
  EXPECT_FALSE(InSnapshot(processes, static_cast<uint32_t>(theirs.pid()), "Kestro.exe"));
  EXPECT_FALSE(InSnapshot(processes, static_cast<uint32_t>(unrelated.pid()), "sleep"));
  // Their image name is still told when asked for by id.
  EXPECT_EQ(HostImageName(static_cast<uint32_t>(theirs.pid())), "Kestro.exe");
}

TEST(HostProcessesTest, TerminateEndsTheProcessAndRefusalsRaise) {
  ScratchMachine machine;
  auto program = machine.InstallSleep("C:\\Kestrova.exe");
  ChildProcess child(program, {"30"});
  ASSERT_TRUE(child.WaitUntilExecuted(program));
  uint32_t pid = static_cast<uint32_t>(child.pid());

  auto processes = MakeHostProcesses();
  ASSERT_NE(processes, nullptr);
  EXPECT_TRUE(processes->CanOpen(pid));
  processes->Terminate(pid, 0);
  int status = child.Reap();
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);

  // The process is gone: it can be neither opened nor ended.
  EXPECT_FALSE(processes->CanOpen(pid));
  try {
    processes->Terminate(pid, 0);
    ADD_FAILURE() << "no error raised";
  } catch (const OsError& e) {
    EXPECT_EQ(e.code(), ESRCH);
  }
  EXPECT_THROW(processes->Terminate(0, 0), OsError);
  EXPECT_FALSE(processes->CanOpen(0));
}

}  // namespace
}  // namespace kestrova::platform
