/*
 * Drives the service manager through registration, start, stop and delete, with registrations held
 * in an in-memory registry and each run carried by a real process below a scratch machine root.
 * The fixture puts a sleeping program at the registered image path, so the argument 300 keeps a
 * started service alive long enough to be looked at. Answers of the manager are checked against a
 * second source: registry values for a registration, the host's process table for a run. Stopping
 * takes time, so a test that needs the end state calls Stop and then polls Query until the pending
 * state is over.
 */
#include "platform/machine_services.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

#include "platform/emulated/host_spawn.h"
#include "platform/host_processes.h"
#include "support/fakes/memory_registry.h"
#include "support/scratch_machine.h"

namespace kestrova::platform {
namespace {

using testing_support::ChildProcess;
using testing_support::ScratchMachine;
using testing_support::WriteHostFile;

// The mixed case matters: one test looks the service up as KVUPD_SVC, and another expects its run
// record under the lower-case name kvupd_svc.run.
constexpr const char* kName = "kVUpd_SVC";
constexpr const char* kDisplay = "Aktualizator Kestrova PRO";
// The space in the path makes quoting in the command line matter; both the quoted and the bare
// form are tested.
constexpr const char* kProgram = "C:\\Program Files\\Norvik\\Kestrova\\AktKVSRV.exe";

class MachineServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { machine_.InstallSleep(kProgram); }

  // Queries until the service leaves the stop-pending state (at most 10 s).
  ServiceState WaitWhileStopping(const std::string& name) {
    std::optional<ServiceStatus> status;
    // The last answer decides the result. A service that Query no longer knows gives None, and one
    // still pending after 1000 polls of 10 ms gives StopPending, which a comparison with Stopped
    // then catches.
    for (int i = 0; i < 1000; ++i) {
      status = services_.Query(name);
      if (!status || status->state != ServiceState::StopPending) break;
      usleep(10000);
    }
    return status ? status->state : ServiceState::None;
  }
  // Goes through the enumeration instead of Query, so that listing is tested on its own. The name
  // must match in case, and nullopt means not listed.
  std::optional<ServiceInfo> Listed(const std::string& name) {
    for (const ServiceInfo& info : services_.Enumerate()) {
      if (info.name == name) return info;
    }
    return std::nullopt;
  }
  // Gives the id of a live process of this machine with that image name, or 0 when there is none
  // or the snapshot fails. The name is read again from the host for each match, since a process
  // may have ended after the snapshot was taken.
  uint32_t RunningPid(const std::string& image) {
    HostProcesses processes;
    auto snapshot = processes.Snapshot();
    if (!snapshot) return 0;
    for (const auto& e : *snapshot) {
      if (e.imageName == image && HostImageName(e.pid) == image) {
        std::error_code ec;
        auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(e.pid) + "/exe", ec);
        // rfind from position 0 is a prefix test: with the root /tmp/m, /tmp/m/drive_c/x passes
        // and /usr/bin/sleep does not. This keeps out a program of the same name started outside
        // the scratch machine.
        if (!ec && exe.string().rfind(machine_.Root().string(), 0) == 0) return e.pid;
      }
    }
    return 0;
  }

  ScratchMachine machine_;
  MemoryRegistry registry_;
  // Stays below the two members it is built from, because members are initialised in the order of
  // their declaration.
  MachineServiceManager services_{Machine(machine_.Root()), registry_};
};

TEST_F(MachineServicesTest, RegistrationIsKeptInTheMachineHive) {
  ASSERT_TRUE(services_.Create(kName, kDisplay, std::string("\"") + kProgram + "\" 300",
                               kServiceWin32OwnProcess, kServiceAutoStart));
  const std::string key = "SYSTEM\\CurrentControlSet\\Services\\kVUpd_SVC";
  EXPECT_EQ(ReadString(registry_, RootKey::LocalMachine, key, "DisplayName"), kDisplay);
  EXPECT_EQ(registry_.ReadValue(RootKey::LocalMachine, key, "Type"),
            RegistryValue::Dword(kServiceWin32OwnProcess));
  EXPECT_EQ(registry_.ReadValue(RootKey::LocalMachine, key, "Start"),
            RegistryValue::Dword(kServiceAutoStart));
  EXPECT_TRUE(services_.Exists("KVUPD_SVC"));
  // A name already taken is refused, even with another display name and start type.
  EXPECT_FALSE(services_.Create(kName, "Inna", kProgram, kServiceWin32OwnProcess, 3));
  // A name may not reach into another key.
  EXPECT_FALSE(services_.Create("a\\b", "x", kProgram, kServiceWin32OwnProcess, 3));
  EXPECT_FALSE(services_.Query("kVUpd_SVC\\..").has_value());

  auto info = Listed(kName);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->displayName, kDisplay);
  EXPECT_EQ(info->status.state, ServiceState::Stopped);
  // Drivers and other non-Win32 entries are not listed.
  registry_.WriteValue(RootKey::LocalMachine, "SYSTEM\\CurrentControlSet\\Services\\disk", "Type",
                       RegistryValue::Dword(1));
  EXPECT_FALSE(Listed("disk").has_value());
  EXPECT_FALSE(services_.Query("Brak").has_value());
}

TEST_F(MachineServicesTest, StartStopLifecycleRunsARealProcess) {
  ASSERT_TRUE(services_.Create(kName, kDisplay, std::string("\"") + kProgram + "\" 300",
                               kServiceWin32OwnProcess, kServiceAutoStart));
  EXPECT_FALSE(services_.Stop(kName));  // not running: the control is refused

  ASSERT_TRUE(services_.Start(kName));
  // The single query and the enumeration must report the same state for the same run.
  EXPECT_EQ(services_.Query(kName)->state, ServiceState::Running);
  EXPECT_EQ(Listed(kName)->status.state, ServiceState::Running);
  uint32_t pid = RunningPid("AktKVSRV.exe");
  EXPECT_NE(pid, 0u);
  EXPECT_FALSE(services_.Start(kName));  // already running

  // Another manager on the same machine sees the same run.
  MachineServiceManager other(Machine(machine_.Root()), registry_);
  EXPECT_EQ(other.Query(kName)->state, ServiceState::Running);

  ASSERT_TRUE(services_.Stop(kName));
  auto pending = services_.Query(kName);
  ASSERT_TRUE(pending.has_value());
  // The process may end before or after this query, so both states are right. The progress values
  // are checked only while the stop is pending.
  if (pending->state == ServiceState::StopPending) {
    EXPECT_GE(pending->checkPoint, 1u);
    EXPECT_EQ(pending->waitHintMs, MachineServiceManager::kStopWaitHintMs);
  } else {
    EXPECT_EQ(pending->state, ServiceState::Stopped);
  }
  EXPECT_EQ(WaitWhileStopping(kName), ServiceState::Stopped);
  EXPECT_EQ(RunningPid("AktKVSRV.exe"), 0u);

  // It can be started again.
  ASSERT_TRUE(services_.Start(kName));
  EXPECT_EQ(services_.Query(kName)->state, ServiceState::Running);
  ASSERT_TRUE(services_.Stop(kName));
  EXPECT_EQ(WaitWhileStopping(kName), ServiceState::Stopped);
}

TEST_F(MachineServicesTest, ARunningServiceDeletedGoesWhenItStops) {
  ASSERT_TRUE(services_.Create(kName, kDisplay, std::string("\"") + kProgram + "\" 300",
                               kServiceWin32OwnProcess, kServiceAutoStart));
  ASSERT_TRUE(services_.Start(kName));
  ASSERT_TRUE(services_.Delete(kName));
  EXPECT_TRUE(services_.Exists(kName));  // marked, still there while it runs
  EXPECT_FALSE(services_.Delete(kName));
  ASSERT_TRUE(services_.Stop(kName));
  // The result is not compared: a deleted service drops out of Query once its process has ended,
  // so the wait can end with None instead of Stopped.
  WaitWhileStopping(kName);
  EXPECT_FALSE(services_.Exists(kName));
  EXPECT_FALSE(Listed(kName).has_value());
  EXPECT_FALSE(services_.Query(kName).has_value());

  // A stopped service is deleted at once.
  ASSERT_TRUE(services_.Create(kName, kDisplay, kProgram, kServiceWin32OwnProcess, 3));
  EXPECT_TRUE(services_.Delete(kName));
  EXPECT_FALSE(services_.Exists(kName));
  EXPECT_FALSE(services_.Delete(kName));
}

TEST_F(MachineServicesTest, ADisabledServiceNeverStarts) {
  ASSERT_TRUE(services_.Create(kName, kDisplay, std::string("\"") + kProgram + "\" 300",
                               kServiceWin32OwnProcess, /*start=*/4));
  EXPECT_FALSE(services_.Start(kName));
  EXPECT_EQ(services_.Query(kName)->state, ServiceState::Stopped);
  EXPECT_EQ(RunningPid("AktKVSRV.exe"), 0u);
}

TEST_F(MachineServicesTest, ARecordOfAnotherProcessWithTheSameIdReadsAsStopped) {
  ASSERT_TRUE(services_.Create(kName, kDisplay, std::string("\"") + kProgram + "\" 300",
                               kServiceWin32OwnProcess, kServiceAutoStart));
  // An unrelated process now holds the id the record names; its start time
  // differs from the one recorded when the service started.
  ChildProcess unrelated("/bin/sleep", {"300"});
  ASSERT_TRUE(unrelated.WaitUntilExecuted(std::filesystem::canonical("/bin/sleep")));
  const std::filesystem::path record = machine_.Root() / "services" / "kvupd_svc.run";
  std::filesystem::create_directories(record.parent_path());
  // The record starts with the process id and its start time. Adding 1 to the real start time
  // gives a matching id with a wrong time, as after the id was reused.
  WriteHostFile(record, std::to_string(unrelated.pid()) + " " +
                            std::to_string(ProcessStartTime(unrelated.pid()) + 1) + " 0\n");

  EXPECT_EQ(services_.Query(kName)->state, ServiceState::Stopped);
  // Query may already have dropped the record, so it is written again; Stop has to notice the
  // mismatch by itself.
  WriteHostFile(record, std::to_string(unrelated.pid()) + " " +
                            std::to_string(ProcessStartTime(unrelated.pid()) + 1) + " 0\n");
  EXPECT_FALSE(services_.Stop(kName));
  // A signal takes effect with a delay, so the process gets 50 ms to die before its survival
  // counts.
  usleep(50000);
  EXPECT_TRUE(ProcessAlive(unrelated.pid())) << "the unrelated process was signalled";
  EXPECT_FALSE(std::filesystem::exists(record));
}

TEST_F(MachineServicesTest, UnquotedImagePathIsNeverTakenForAShorterProgram) {
  // A decoy that the first space of the path would name.
  machine_.InstallSleep("C:\\Program.exe");
  // Split at its first space, the bare path would give C:\Program, which Windows completes to
  // C:\Program.exe. The whole path has to win over the decoy, with 300 left as the argument.
  ASSERT_TRUE(services_.Create(kName, kDisplay, std::string(kProgram) + " 300",
                               kServiceWin32OwnProcess, kServiceAutoStart));
  ASSERT_TRUE(services_.Start(kName));
  EXPECT_NE(RunningPid("AktKVSRV.exe"), 0u);
  EXPECT_EQ(RunningPid("Program.exe"), 0u);
  // Ends the sleeping process, which would otherwise outlive the test.
  services_.Stop(kName);
  WaitWhileStopping(kName);
}

TEST_F(MachineServicesTest, StartFailsWithoutAProgramToRun) {
  // Registration does not look for the program; that it is missing shows only at Start.
  ASSERT_TRUE(services_.Create(kName, kDisplay, "C:\\Brak\\AktKVSRV.exe", kServiceWin32OwnProcess,
                               kServiceAutoStart));
  EXPECT_FALSE(services_.Start(kName));
  EXPECT_EQ(services_.Query(kName)->state, ServiceState::Stopped);
  EXPECT_FALSE(services_.Start("Brak"));
}

TEST_F(MachineServicesTest, FullRightsNeedWriteAccessToTheMachineHive) {
  EXPECT_TRUE(services_.OpenManager(true));
  EXPECT_TRUE(services_.OpenManager(false));
  registry_.SetWritable(RootKey::LocalMachine, false);
  EXPECT_FALSE(services_.OpenManager(true));
  EXPECT_TRUE(services_.OpenManager(false));
  EXPECT_FALSE(services_.Create(kName, kDisplay, kProgram, kServiceWin32OwnProcess, 2));
  registry_.SetWritable(RootKey::LocalMachine, true);
  // Write access is given back first, so the failures below come from the broken hive alone. An
  // unreadable hive gives an empty list and no status, not an exception.
  registry_.SetBroken(RootKey::LocalMachine, true);
  EXPECT_FALSE(services_.OpenManager(true));
  EXPECT_TRUE(services_.Enumerate().empty());
  EXPECT_FALSE(services_.Query(kName).has_value());
}

}  // namespace
}  // namespace kestrova::platform
