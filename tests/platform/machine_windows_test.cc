// The machine's window table: a program's entry is found by its class while
// the program lives, its close request ends a program that shows no window,
// and stale or planted entries lead nowhere.
#include "platform/machine_windows.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "platform/emulated/host_spawn.h"
#include "platform/host_processes.h"
#include "support/scratch_machine.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;
using testing_support::ChildProcess;
using testing_support::ScratchMachine;

// Enters PID under CLASS_NAME as the program's own registration does, with
// START as the process's start time.
void PlantEntry(const ScratchMachine& machine, const std::string& className, pid_t pid,
                unsigned long long start) {
  fs::create_directories(machine.Root() / "windows");
  std::ofstream(machine.Root() / "windows" / (className + "." + std::to_string(pid)))
      << start << "\n";
}

TEST(MachineWindowsTest, ARegistrationStandsWhileItsObjectLives) {
  ScratchMachine machine;
  const fs::path entry =
      machine.Root() / "windows" / ("TAktualizatorKV." + std::to_string(getpid()));
  {
    const WindowRegistration registration = WindowRegistration::Register("TAktualizatorKV");
    EXPECT_TRUE(registration.Registered());
    std::ifstream in(entry);
    unsigned long long start = 0;
    in >> start;
    EXPECT_EQ(start, ProcessStartTime(getpid()));
    EXPECT_FALSE(WindowRegistration::Register("../TKESTROGL").Registered());
  }
  EXPECT_FALSE(fs::exists(entry));

  // A table folder that is a link is not written through.
  const fs::path elsewhere = machine.Root() / "elsewhere";
  fs::create_directories(elsewhere);
  fs::remove_all(machine.Root() / "windows");
  fs::create_directory_symlink(elsewhere, machine.Root() / "windows");
  EXPECT_FALSE(WindowRegistration::Register("TAktualizatorKV").Registered());
  EXPECT_TRUE(fs::is_empty(elsewhere));
}

// Without a display a program is found by its class (in any letter case),
// and its close request ends it.
TEST(MachineWindowsTest, WithoutADisplayTheCloseRequestEndsTheRegisteredProgram) {
  ScratchMachine machine;
  const fs::path program = machine.InstallSleep("C:\\Program Files\\Norvik\\Kestrova\\Kestro.exe");
  ChildProcess viewer(program, {"30"});
  ASSERT_TRUE(viewer.WaitUntilExecuted(program));
  PlantEntry(machine, "TKESTROGL", viewer.pid(), ProcessStartTime(viewer.pid()));
  std::unique_ptr<WindowSystem> windows = MakeMachineWindowSystem(nullptr);

  const std::optional<WindowHandle> window = windows->FindWindowByClass("tkestrogl");
  ASSERT_TRUE(window.has_value());
  EXPECT_TRUE(windows->IsWindow(*window));
  EXPECT_EQ(windows->WindowProcessId(*window), static_cast<uint32_t>(viewer.pid()));
  EXPECT_FALSE(windows->FindWindowByClass("TAktualizatorKV").has_value());

  windows->SendCloseRequest(*window, 5000);
  const int status = viewer.Reap();
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_FALSE(windows->IsWindow(*window));
  EXPECT_EQ(windows->WindowProcessId(*window), 0u);
  EXPECT_FALSE(windows->FindWindowByClass("TKESTROGL").has_value());
  // The entry of the ended program is gone from the table.
  EXPECT_FALSE(
      fs::exists(machine.Root() / "windows" / ("TKESTROGL." + std::to_string(viewer.pid()))));
}

// An entry of a process that ended, of a later process given the same id
// (another start time), or of a process that runs no program of this
// machine is never found, so no close request reaches such a process.
TEST(MachineWindowsTest, StaleAndForeignEntriesAreIgnored) {
  ScratchMachine machine;
  const fs::path program = machine.InstallSleep("C:\\Program Files\\Norvik\\Kestrova\\Kestro.exe");
  pid_t ended = 0;
  {
    ChildProcess gone(program, {"30"});
    ASSERT_TRUE(gone.WaitUntilExecuted(program));
    ended = gone.pid();
    PlantEntry(machine, "TKESTROGL", ended, ProcessStartTime(ended));
  }
  ChildProcess later(program, {"30"});
  ASSERT_TRUE(later.WaitUntilExecuted(program));
  PlantEntry(machine, "TAktualizatorKV", later.pid(), ProcessStartTime(later.pid()) + 1);
  ChildProcess foreign("/bin/sleep", {"30"});
  ASSERT_TRUE(foreign.WaitUntilExecuted(fs::canonical("/bin/sleep")));
  PlantEntry(machine, "TkVUpd_SVC", foreign.pid(), ProcessStartTime(foreign.pid()));

  std::unique_ptr<WindowSystem> windows = MakeMachineWindowSystem(nullptr);
  for (const char* windowClass : {"TKESTROGL", "TAktualizatorKV", "TkVUpd_SVC"}) {
    EXPECT_FALSE(windows->FindWindowByClass(windowClass).has_value()) << windowClass;
  }
  EXPECT_TRUE(ProcessAlive(later.pid()));
  EXPECT_TRUE(ProcessAlive(foreign.pid()));
}

}  // namespace
}  // namespace kestrova::platform
