// The updater service on the service control manager: the whole cycle with
// the real AktKVSRV.exe unpacked by the setup, and the bounded stop wait
// and the end-of-download steps with a fake manager.
#include "install/service_control.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "install/setup_files.h"
#include "install_machine.h"
#include "platform/emulated/host_program_runner.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/fake_program_runner.h"
#include "support/fakes/fake_services.h"

namespace kestrova::install {
namespace {

namespace fs = std::filesystem;
using install_testing::InstallMachineTest;
using install_testing::kInstallDir;

// Polls CONDITION every 20 ms for at most 10 s of real time.
template <typename Condition>
bool WaitFor(Condition condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return condition();
}

class ServiceCycleTest : public InstallMachineTest {
 protected:
  void SetUp() override {
    InstallMachineTest::SetUp();
    std::error_code ec;
    savedCwd_ = fs::current_path(ec);
  }
  void TearDown() override {
    UsunUsluge(kServiceName);
    std::error_code ec;
    fs::current_path(savedCwd_, ec);
    InstallMachineTest::TearDown();
  }

  fs::path savedCwd_;
  platform::HostClock realClock_;  // the service's process takes real time to end
  platform::ScopedFacilities realTime_{{.clock = &realClock_}};
};

TEST_F(ServiceCycleTest, RegisteredByItsCommandStartedStoppedAndDeleted) {
  run_.locations = UtworzKatalogi(run_.choices.katalogExe, nullptr);
  ZapiszPlikiZasobow(run_.choices.katalogExe, run_.status, nullptr);  // unpacks AktKVSRV.exe
  ASSERT_TRUE(Exists(std::string(kInstallDir) + "AktKVSRV.exe"));
  EXPECT_EQ(StanUslugi(kServiceDisplayName), 0);
  EXPECT_FALSE(Zatrzymajusluge(kServiceName));  // nothing to stop

  // After the download: no service yet, so the program registers itself
  // from the installation directory.
  int closed = 0;
  EndOfDownloadSteps(run_.choices.katalogExe, [&] { ++closed; });
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(Host(kInstallDir)));
  // Registered with automatic start, it runs at once.
  ASSERT_TRUE(WaitFor([] { return StanUslugi(kServiceDisplayName) == 4; }));
  EXPECT_EQ(RegValue("HKLM\\SYSTEM\\CurrentControlSet\\Services\\kVUpd_SVC", "ImagePath"),
            "\"" + std::string(kInstallDir) + "AktKVSRV.exe\"");
  EXPECT_EQ(RegValue("HKLM\\SYSTEM\\CurrentControlSet\\Services\\kVUpd_SVC", "DisplayName"),
            kServiceDisplayName);
  // Found by its display name exactly, letter case included.
  EXPECT_EQ(StanUslugi("aktualizator kestrova pro"), 0);
  EXPECT_EQ(StanUslugi("AKTUALIZATOR KESTROVA PRO"), 0);

  EXPECT_TRUE(Zatrzymajusluge(kServiceName));
  EXPECT_EQ(StanUslugi(kServiceDisplayName), 1);
  UruchomUsluge(kServiceName);
  ASSERT_TRUE(WaitFor([] { return StanUslugi(kServiceDisplayName) == 4; }));
  EXPECT_TRUE(Zatrzymajusluge(kServiceName));
  EXPECT_EQ(StanUslugi(kServiceDisplayName), 1);

  // With a registration the end of the download starts it again.
  EndOfDownloadSteps(run_.choices.katalogExe, {});
  ASSERT_TRUE(WaitFor([] { return StanUslugi(kServiceDisplayName) == 4; }));

  UsunUsluge(kServiceName);
  ASSERT_TRUE(WaitFor([] { return StanUslugi(kServiceDisplayName) == 0; }));
  EXPECT_FALSE(RegKeyExists("HKLM\\SYSTEM\\CurrentControlSet\\Services\\kVUpd_SVC"));
}

class ServiceControlFakeTest : public ::testing::Test {
 protected:
  platform::FakeServiceManager services_;
  platform::FakeClock clock_;
  platform::FakeProgramRunner programs_;
  platform::ScopedFacilities scoped_{
      {.services = &services_, .programs = &programs_, .clock = &clock_}};
};

TEST_F(ServiceControlFakeTest, AServiceThatNeverStopsEndsTheWaitAtTheBound) {
  services_.services[kServiceName] = {
      kServiceDisplayName, "C:\\AktKVSRV.exe", {platform::ServiceState::Running, 0, 0}, true};
  EXPECT_FALSE(Zatrzymajusluge(kServiceName));
  uint32_t waited = 0;
  for (uint32_t ms : clock_.sleeps) waited += ms;
  EXPECT_GE(waited, kServiceStopLimitMs);
  EXPECT_LE(waited, kServiceStopLimitMs + 1000);           // one wait hint past it at most
  for (uint32_t ms : clock_.sleeps) EXPECT_EQ(ms, 1000u);  // the service's wait hint
}

TEST_F(ServiceControlFakeTest, WithoutAdministrativeRightsNoStateAndTheRegistrationBranch) {
  services_.services[kServiceName] = {
      kServiceDisplayName, "C:\\AktKVSRV.exe", {platform::ServiceState::Stopped, 0, 0}};
  EXPECT_EQ(StanUslugi(kServiceDisplayName), 1);
  services_.noAdminRights = true;
  EXPECT_EQ(StanUslugi(kServiceDisplayName), 0);
  EndOfDownloadSteps("C:\\Program Files\\Norvik\\Kestrova\\", {});
  EXPECT_EQ(programs_.currentDirectory, "C:\\Program Files\\Norvik\\Kestrova\\");
  ASSERT_EQ(programs_.calls.size(), 1u);
  EXPECT_EQ(programs_.calls[0].what, "exec");
  EXPECT_EQ(programs_.calls[0].commandOrTarget, "cmd.exe /c AktKVSRV /install /silent");
  EXPECT_EQ(programs_.calls[0].show, platform::ShowState::Hidden);
}

TEST_F(ServiceControlFakeTest, LastEqualDisplayNameWinsAndAStoppedServiceReportsStopped) {
  services_.services["a"] = {kServiceDisplayName, "", {platform::ServiceState::Running, 0, 0}};
  services_.services["b"] = {kServiceDisplayName, "", {platform::ServiceState::Paused, 0, 0}};
  EXPECT_EQ(StanUslugi(kServiceDisplayName), 7);
  services_.services[kServiceName] = {
      kServiceDisplayName, "", {platform::ServiceState::Stopped, 0, 0}};
  EXPECT_TRUE(Zatrzymajusluge(kServiceName));  // refused control, state stopped
  EXPECT_TRUE(clock_.sleeps.empty());
}

}  // namespace
}  // namespace kestrova::install
