// Processes on Windows: the snapshot names every running program by its
// whole file name, and termination ends a program with the code asked for
// or says in the product's words why it could not.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>

#include "platform/host_processes.h"
#include "platform/processes.h"
#include "win32_test_child.h"

namespace kestrova::platform {
namespace {

// A child that sleeps until it is ended.
PROCESS_INFORMATION StartSleeper() {
  std::wstring line = L"\"" + Wide(TestChild()) + L"\" sleep 60000";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                 &startup, &process);
  return process;
}

TEST(Win32Processes, TheSnapshotNamesTheRunningProgramsWhole) {
  HostProcesses processes;
  PROCESS_INFORMATION child = StartSleeper();
  ASSERT_NE(child.hProcess, nullptr);
  auto entries = processes.Snapshot();
  ASSERT_TRUE(entries);
  auto has = [&](uint32_t pid, const std::string& name) {
    return std::any_of(entries->begin(), entries->end(),
                       [&](const ProcessEntry& e) { return e.pid == pid && e.imageName == name; });
  };
  EXPECT_TRUE(has(child.dwProcessId, "test_child.exe"));
  EXPECT_TRUE(
      std::is_sorted(entries->begin(), entries->end(),
                     [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; }));
  EXPECT_EQ(HostImageName(child.dwProcessId), "test_child.exe");
  EXPECT_EQ(CurrentProcessId(), GetCurrentProcessId());
  TerminateProcess(child.hProcess, 0);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
}

TEST(Win32Processes, TerminationEndsTheProgramWithTheCodeAskedFor) {
  HostProcesses processes;
  PROCESS_INFORMATION child = StartSleeper();
  ASSERT_NE(child.hProcess, nullptr);
  EXPECT_TRUE(processes.CanOpen(child.dwProcessId));
  processes.Terminate(child.dwProcessId, 7);
  ASSERT_EQ(WaitForSingleObject(child.hProcess, 10000), WAIT_OBJECT_0);
  DWORD code = 0;
  GetExitCodeProcess(child.hProcess, &code);
  EXPECT_EQ(code, 7u);
  CloseHandle(child.hThread);
  CloseHandle(child.hProcess);
  EXPECT_FALSE(processes.CanOpen(child.dwProcessId));
}

TEST(Win32Processes, ARefusedTerminationSaysWhy) {
  HostProcesses processes;
  EXPECT_FALSE(processes.CanOpen(0));
  for (uint32_t pid : {0u, 0x7FFFFFF0u}) {
    try {
      processes.Terminate(pid, 1);
      ADD_FAILURE() << pid << " was terminated";
    } catch (const OsError& e) {
      EXPECT_EQ(std::string(e.what()).rfind(
                    "Nie można zakończyć procesu " + std::to_string(pid) + ": ", 0),
                0u)
          << e.what();
      EXPECT_NE(e.code(), 0);
    }
  }
}

}  // namespace
}  // namespace kestrova::platform
