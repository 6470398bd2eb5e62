// Test support for the installation steps: a machine root of its own with
// the real registry hives, service manager, program runner and shell link
// writer on it (a fake clock, no windows, recorded message boxes), fresh
// installation choices, and the checks made from outside: the reg tool,
// lnkinfo and the files' bytes.
#pragma once

#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "install/install_layout.h"
#include "install/install_run.h"
#include "install/registry_entries.h"
#include "install/setup_files.h"
#include "install/shell_integration.h"
#include "logs/install_log.h"
#include "platform/emulated/hive_registry.h"
#include "platform/emulated/host_clock.h"
#include "platform/emulated/host_program_runner.h"
#include "platform/emulated/machine_setup.h"
#include "platform/emulated/windows.h"
#include "platform/facilities.h"
#include "platform/host_processes.h"
#include "platform/machine.h"
#include "platform/machine_services.h"
#include "platform/run_incidents.h"
#include "platform/shell_links.h"
#include "platform/user_interaction.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/recording_user_interaction.h"
#include "support/scratch_machine.h"

namespace kestrova::install::install_testing {

namespace fs = std::filesystem;
namespace pf = kestrova::platform;

inline constexpr const char* kInstallDir = "C:\\Program Files\\Norvik\\Kestrova\\";
inline constexpr const char* kDataDir = "C:\\ProgramData\\Kestrova\\";

/// What a shell command printed, and its exit status.
struct Output {
  int status = -1;
  std::string text;
};

inline Output RunShell(const std::string& command) {
  Output out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t got;
  while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.text.append(buffer, got);
  out.status = pclose(pipe);
  return out;
}

inline std::string Quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class InstallMachineTest : public ::testing::Test {
 protected:
  InstallMachineTest() {
    log_.SetLines({});
    run_.choices.katalogExe = kInstallDir;
  }
  void SetUp() override { pf::SetUpMachine(pf::Machine(machine_.Root()), registry_); }

  /// The installation's steps that lay out the files and entries, as the
  /// installation driver runs them, on RUN_.
  void LayOut() {
    run_.locations = UtworzKatalogi(run_.choices.katalogExe, &log_);
    ASSERT_TRUE(UsunStarePliki(run_));
    ZapiszPortfele(run_.locations, &log_);
    ZapiszPlikiZasobow(run_.choices.katalogExe, run_.status, &log_);
    TworzWpisy(run_, &log_);
    RejestrujRozszerzenie(run_.choices.katalogExe);
  }

  /// The run's record the steps get, and its install log (bound while the
  /// test runs).
  InstallRun run_;
  /// The run's incidents, which its install log names.
  platform::RunIncidents incidents_;
  platform::ScopedRunIncidents boundIncidents_{incidents_};
  logs::InstallLog log_{&incidents_};

  fs::path Host(const std::string& windowsPath) const { return machine_.Host(windowsPath); }
  bool Exists(const std::string& windowsPath) const { return fs::exists(Host(windowsPath)); }
  std::string Bytes(const std::string& windowsPath) const {
    return testing_support::ReadHostFile(Host(windowsPath));
  }

  /// The string value through the reg tool; nullopt when it reports none.
  std::optional<std::string> RegValue(const std::string& key, const std::string& name) {
    Output out = RunShell("KESTROVA_ROOT=" + Quote(machine_.Root().string()) + " " +
                          Quote(std::string(KESTROVA_BIN_DIR) + "/reg") + " query " + Quote(key) +
                          (name.empty() ? std::string(" /ve") : " /v " + Quote(name)));
    if (out.status != 0) return std::nullopt;
    const std::string marker = "    REG_SZ    ";
    size_t at = out.text.find(marker);
    if (at == std::string::npos) return std::nullopt;
    size_t start = at + marker.size();
    return out.text.substr(start, out.text.find('\n', start) - start);
  }
  bool RegKeyExists(const std::string& key) {
    return RunShell("KESTROVA_ROOT=" + Quote(machine_.Root().string()) + " " +
                    Quote(std::string(KESTROVA_BIN_DIR) + "/reg") + " query " + Quote(key))
               .status == 0;
  }

  /// Target and working directory of the link file as lnkinfo reads them;
  /// nullopt when the file is missing.
  std::optional<std::pair<std::string, std::string>> Link(const std::string& windowsPath) {
    if (!Exists(windowsPath)) return std::nullopt;
    Output out = RunShell("lnkinfo " + Quote(Host(windowsPath).string()));
    auto field = [&](const std::string& label) {
      size_t at = out.text.find(label);
      if (at == std::string::npos) return std::string("?");
      at = out.text.find(": ", at) + 2;
      return out.text.substr(at, out.text.find('\n', at) - at);
    };
    return std::make_pair(field("Local path"), field("Working directory"));
  }

  testing_support::ScratchMachine machine_;
  pf::HiveRegistry registry_{machine_.Root() / "registry"};
  pf::MachineServiceManager services_{pf::Machine(machine_.Root()), registry_};
  pf::HostProgramRunner programs_{pf::Machine(machine_.Root())};
  pf::HostProcesses processes_;
  pf::NoWindows windows_;
  pf::MachineShellLinks links_;
  pf::FakeClock clock_;
  pf::RecordingUserInteraction user_;
  pf::ScopedFacilities scoped_{{.registry = &registry_,
                                .processes = &processes_,
                                .windows = &windows_,
                                .services = &services_,
                                .programs = &programs_,
                                .user = &user_,
                                .clock = &clock_,
                                .shellLinks = &links_}};
};

}  // namespace kestrova::install::install_testing
