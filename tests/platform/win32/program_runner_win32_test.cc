// Starting programs on Windows: a program started by the setup holds no
// handle of it (the pipe of whoever started the setup reads its end while
// the program still runs), "cmd.exe /c" lines run their program without a
// shell, and a program opened through the shell starts in the folder given.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/host_processes.h"
#include "platform/program_runner.h"
#include "platform/real_facilities.h"
#include "win32_test_child.h"

namespace kestrova::platform {
namespace {

namespace fs = std::filesystem;

class Win32ProgramRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A folder of each test's own: a program started in one may still be
    // ending, and a folder that is a program's current one cannot go.
    folder_ = fs::temp_directory_path() /
              (L"Kestrova Runner Test Łódź " +
               Wide(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::error_code ec;
    fs::remove_all(folder_, ec);
    fs::create_directories(folder_);
    runner_ = MakeHostProgramRunner(Machine::Current());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(folder_, ec);
  }
  std::string In(const std::wstring& name) const { return Narrow((folder_ / name).wstring()); }

  fs::path folder_;
  std::unique_ptr<ProgramRunner> runner_;
};

bool ChildRuns() {
  auto entries = HostProcesses().Snapshot();
  return entries && std::any_of(entries->begin(), entries->end(), [](const ProcessEntry& e) {
           return e.imageName == "test_child.exe";
         });
}

TEST_F(Win32ProgramRunnerTest, AStartedProgramNeverHoldsTheCallersPipe) {
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  HANDLE readEnd = nullptr, writeEnd = nullptr;
  ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, &inheritable, 0));
  const HANDLE savedOut = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE savedErr = GetStdHandle(STD_ERROR_HANDLE);
  SetStdHandle(STD_OUTPUT_HANDLE, writeEnd);
  SetStdHandle(STD_ERROR_HANDLE, writeEnd);
  const bool started = runner_->WinExec("\"" + TestChild() + "\" sleep 4000", ShowState::Hidden);
  SetStdHandle(STD_OUTPUT_HANDLE, savedOut);
  SetStdHandle(STD_ERROR_HANDLE, savedErr);
  CloseHandle(writeEnd);
  ASSERT_TRUE(started);
  // The only writer left is the child, if it holds the pipe: then the read
  // waits until it ends. It does not: the pipe is broken at once.
  char byte;
  DWORD got = 0;
  EXPECT_FALSE(ReadFile(readEnd, &byte, 1, &got, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
  EXPECT_TRUE(ChildRuns());
  CloseHandle(readEnd);
}

TEST_F(Win32ProgramRunnerTest, ACmdLineRunsItsProgramWithoutAShell) {
  // "&" would start a second command in a shell; here it is an argument.
  ASSERT_TRUE(runner_->WinExec(
      "cmd.exe /c \"" + TestChild() + "\" touch \"" + In(L"a&b.txt") + "\"", ShowState::Hidden));
  EXPECT_TRUE(AppearsSoon(folder_ / L"a&b.txt"));
  EXPECT_FALSE(runner_->WinExec("C:\\No Such Folder\\none.exe", ShowState::Normal));
  EXPECT_FALSE(runner_->WinExec("", ShowState::Normal));
  EXPECT_FALSE(runner_->WinExec("cmd.exe /c", ShowState::Normal));
}

// A bare name is the program of the current folder (where the setup stands
// when it registers the service): a program of that name beside the running
// program itself, or on PATH, is never started in its place.
TEST_F(Win32ProgramRunnerTest, ABareNameIsTakenFromTheCurrentFolderOnly) {
  const std::string before = runner_->CurrentDirectory();
  const fs::path beside = fs::path(Wide(TestChild())).parent_path();
  ASSERT_TRUE(runner_->SetCurrentDirectory(Narrow(folder_.wstring())));
  // test_child.exe lies beside this test program, not in the current folder.
  EXPECT_FALSE(runner_->WinExec("cmd.exe /c test_child touch \"" + In(L"beside.txt") + "\"",
                                ShowState::Hidden));
  fs::copy_file(fs::path(Wide(TestChild())), folder_ / L"kopia.exe");
  EXPECT_TRUE(
      runner_->WinExec("cmd.exe /c kopia touch \"" + In(L"here.txt") + "\"", ShowState::Hidden));
  EXPECT_TRUE(AppearsSoon(folder_ / L"here.txt"));
  ASSERT_TRUE(runner_->SetCurrentDirectory(before));
  Sleep(50);
  EXPECT_FALSE(fs::exists(folder_ / L"beside.txt"));
  EXPECT_TRUE(fs::exists(beside / L"test_child.exe"));
}

TEST_F(Win32ProgramRunnerTest, AProgramOpenedThroughTheShellStartsInItsFolder) {
  const std::string folder = Narrow(folder_.wstring());
  ASSERT_TRUE(
      runner_->ShellOpen(TestChild(), "cwd \"" + In(L"cwd.txt") + "\"", folder, ShowState::Normal));
  ASSERT_TRUE(AppearsSoon(folder_ / L"cwd.txt"));
  Sleep(100);  // written whole
  std::ifstream in(folder_ / L"cwd.txt", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), folder);
  EXPECT_FALSE(runner_->ShellOpen("C:\\No Such Folder\\none.txt", "", "", ShowState::Normal));
}

TEST_F(Win32ProgramRunnerTest, TheCurrentDirectoryIsAWindowsPath) {
  const std::string before = runner_->CurrentDirectory();
  ASSERT_TRUE(runner_->SetCurrentDirectory(Narrow(folder_.wstring()) + "\\"));
  EXPECT_EQ(runner_->CurrentDirectory(), Narrow(folder_.wstring()));
  EXPECT_FALSE(runner_->SetCurrentDirectory(In(L"missing")));
  ASSERT_TRUE(runner_->SetCurrentDirectory(before));
}

}  // namespace
}  // namespace kestrova::platform
