// The setup against the product's own programs while they run: the demo
// data server publishes the real Kestro.exe, Aktualizator.exe and
// AktKVSRV.exe; the installed viewer and the repeating updater run on a
// private X display; a repair against a server publishing changed programs
// closes them by their window classes, replaces the files, and the uninstall
// entry's mode leaves nothing of them running.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/dataserver_process.h"
#include "platform/emulated/windows.h"
#include "platform/machine.h"
#include "platform/machine_windows.h"
#include "platform/md5.h"
#include "platform/real_facilities.h"
#include "support/program_runs.h"
#include "support/scratch_machine.h"
#include "support/temporary_folder.h"
#include "support/xvfb_display.h"

namespace kestrova::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::ProcessesRunning;
using testing_support::ProgramRun;
using testing_support::RunInstalator;
using testing_support::WaitUntil;

const char* const kCompanions[] = {"AktKVSRV.exe", "Aktualizator.exe", "Kestro.exe"};

struct EndProgramsOf {
  fs::path root;
  ~EndProgramsOf() { testing_support::ScratchMachine::EndProgramsBelow(root); }
};

std::vector<std::string> PublishArguments(const fs::path& folder) {
  std::vector<std::string> args = {"--groups", "2", "--instruments", "3", "--days", "20"};
  for (const char* program : kCompanions) {
    args.push_back("--component");
    args.push_back((folder / program).string());
  }
  return args;
}

std::string Md5(const fs::path& file) {
  return platform::Md5HexOfHostFile(file.string()).value_or("-");
}

// The window system of DISPLAY (empty: none).
std::unique_ptr<platform::WindowSystem> WindowsOn(const std::string& display) {
  if (display.empty()) return nullptr;
  const char* old = getenv("DISPLAY");
  const std::string oldDisplay = old ? old : "";
  setenv("DISPLAY", display.c_str(), 1);
  std::unique_ptr<platform::WindowSystem> windows = platform::MakeHostWindowSystem();
  if (old)
    setenv("DISPLAY", oldDisplay.c_str(), 1);
  else
    unsetenv("DISPLAY");
  return windows;
}

TEST(CompanionsTest, RepairClosesTheRunningProgramsReplacesThemAndUninstallLeavesNoneRunning) {
  testing_support::XvfbDisplay x;
  testing_support::TemporaryFolder folder("kv-companions-");
  const fs::path root = folder.Path() / "machine";
  fs::create_directories(root);
  EndProgramsOf cleanup{root};
  const fs::path install = root / "drive_c/Program Files/Norvik/Kestrova";
  const fs::path updater = install / "Aktualizator.exe";
  const auto finishPageUpdaterEnded = [&] { return ProcessesRunning(updater).empty(); };

  // First version: the programs as built.
  {
    net::testing::DataServerProcess server(PublishArguments(KESTROVA_BIN_DIR));
    ASSERT_EQ(RunInstalator(root, server.Host(), "/Repair"), 0);
    ASSERT_TRUE(WaitUntil(finishPageUpdaterEnded, 120s));
  }
  for (const char* program : kCompanions) {
    ASSERT_EQ(Md5(install / program), Md5(fs::path(KESTROVA_BIN_DIR) / program)) << program;
  }

  // The viewer and the repeating updater run, on the display when there is one.
  std::map<std::string, std::string> env = {{"KESTROVA_ROOT", root.string()},
                                            {"KESTROVA_ASSUME", "yes"},
                                            {"KESTROVA_DATA_SERVER", "127.0.0.1:9"},
                                            {"KESTROVA_RECHECK_MS", "600000"},
                                            {"WAYLAND_DISPLAY", ""}};
  if (x.Display().empty()) {
    env["DISPLAY"] = "";
    env["QT_QPA_PLATFORM"] = "offscreen";
  } else {
    env["DISPLAY"] = x.Display();
    env["QT_QPA_PLATFORM"] = "xcb";
  }
  ProgramRun viewer(install / "Kestro.exe", {}, env);
  ProgramRun repeating(updater, {"SLEEP"}, env);
  std::unique_ptr<platform::WindowSystem> windows = WindowsOn(x.Display());
  // The windows of this machine's programs are the ones found.
  platform::ScopedMachineRoot thisMachine(root);
  if (windows) {
    for (const char* windowClass : {"TKESTROGL", "TAktualizatorKV"}) {
      EXPECT_TRUE(
          WaitUntil([&] { return windows->FindWindowByClass(windowClass).has_value(); }, 30s))
          << "no window of class " << windowClass;
    }
  } else {
    EXPECT_TRUE(WaitUntil(
        [&] {
          return ProcessesRunning(install / "Kestro.exe").size() == 1 &&
                 ProcessesRunning(updater).size() == 1;
        },
        30s));
  }
  ASSERT_FALSE(viewer.Wait(0ms)) << "the viewer ended by itself";
  ASSERT_FALSE(repeating.Wait(0ms)) << "the updater ended by itself";

  // Second version: every program with a few bytes more.
  testing_support::TemporaryFolder changed("kv-companions-v2-");
  std::map<std::string, std::string> newMd5;
  for (const char* program : kCompanions) {
    fs::copy_file(fs::path(KESTROVA_BIN_DIR) / program, changed.Path() / program);
    std::ofstream(changed.Path() / program, std::ios::binary | std::ios::app) << "wersja 2";
    newMd5[program] = Md5(changed.Path() / program);
    ASSERT_NE(newMd5[program], Md5(install / program)) << program;
  }
  net::testing::DataServerProcess server(PublishArguments(changed.Path()));
  std::map<std::string, std::string> setupEnv;
  if (!x.Display().empty()) setupEnv["DISPLAY"] = x.Display();
  ASSERT_EQ(RunInstalator(root, server.Host(), "/Repair", setupEnv), 0);

  // Both were stopped: closed by their windows, or ended by the setup when
  // still on their way out after the close request.
  const std::optional<int> viewerEnd = viewer.Wait(10s);
  const std::optional<int> updaterEnd = repeating.Wait(10s);
  ASSERT_TRUE(viewerEnd) << "the viewer still runs";
  ASSERT_TRUE(updaterEnd) << "the updater still runs";
  for (const int code : {*viewerEnd, *updaterEnd}) {
    EXPECT_TRUE(code == 0 || code == 128 + SIGKILL) << code;
  }
  for (const char* program : kCompanions) {
    EXPECT_EQ(Md5(install / program), newMd5[program]) << program << " was not replaced";
  }
  int componentRequests = 0;
  for (const auto& request : server.Log()) {
    componentRequests += request.Get("path") == "/Mody/PRO/get_zip.php";
  }
  EXPECT_EQ(componentRequests, 3);

  // The uninstall entry's mode, after the finish page's updater has ended.
  ASSERT_TRUE(WaitUntil(finishPageUpdaterEnded, 120s));
  ASSERT_EQ(RunInstalator(root, server.Host(), "UNINSTALL", setupEnv), 0);
  for (const char* program : kCompanions) {
    EXPECT_FALSE(fs::exists(install / program)) << program;
    EXPECT_TRUE(WaitUntil([&] { return ProcessesRunning(install / program).empty(); }, 10s))
        << program << " still runs";
  }
}

// Without any display the updater repeating its rounds runs headless and the
// viewer offscreen; both still have their windows in the machine's table,
// and the uninstall entry's mode (without a display either) ends them by
// those windows instead of leaving them to run from deleted files.
TEST(CompanionsTest, WithoutADisplayUninstallEndsTheHeadlessUpdaterAndTheViewer) {
  testing_support::TemporaryFolder folder("kv-companions-headless-");
  const fs::path root = folder.Path() / "machine";
  fs::create_directories(root);
  EndProgramsOf cleanup{root};
  const fs::path install = root / "drive_c/Program Files/Norvik/Kestrova";
  const fs::path updater = install / "Aktualizator.exe";
  net::testing::DataServerProcess server(PublishArguments(KESTROVA_BIN_DIR));
  ASSERT_EQ(RunInstalator(root, server.Host(), "/Repair"), 0);
  ASSERT_TRUE(WaitUntil([&] { return ProcessesRunning(updater).empty(); }, 120s));

  std::map<std::string, std::string> env = {{"KESTROVA_ROOT", root.string()},
                                            {"KESTROVA_ASSUME", "yes"},
                                            {"KESTROVA_DATA_SERVER", "127.0.0.1:9"},
                                            {"KESTROVA_RECHECK_MS", "600000"},
                                            {"DISPLAY", ""},
                                            {"WAYLAND_DISPLAY", ""},
                                            {"QT_QPA_PLATFORM", ""}};
  ProgramRun repeating(updater, {"SLEEP"}, env);
  env["QT_QPA_PLATFORM"] = "offscreen";
  ProgramRun viewer(install / "Kestro.exe", {}, env);
  {
    platform::ScopedMachineRoot thisMachine(root);
    std::unique_ptr<platform::WindowSystem> table = platform::MakeMachineWindowSystem(nullptr);
    for (const char* windowClass : {"TKESTROGL", "TAktualizatorKV"}) {
      EXPECT_TRUE(WaitUntil([&] { return table->FindWindowByClass(windowClass).has_value(); }, 30s))
          << "no window of class " << windowClass;
    }
  }
  ASSERT_FALSE(viewer.Wait(0ms)) << "the viewer ended by itself";
  ASSERT_FALSE(repeating.Wait(0ms)) << "the updater ended by itself";

  ASSERT_EQ(RunInstalator(root, server.Host(), "UNINSTALL"), 0);
  EXPECT_TRUE(viewer.Wait(10s)) << "the viewer still runs";
  EXPECT_TRUE(repeating.Wait(10s)) << "the updater still runs";
  for (const char* program : kCompanions) {
    EXPECT_FALSE(fs::exists(install / program)) << program;
    EXPECT_TRUE(WaitUntil([&] { return ProcessesRunning(install / program).empty(); }, 10s))
        << program << " still runs";
  }
}

}  // namespace
}  // namespace kestrova::app
