// Test support for the setup shell without a window system: a machine of
// fakes (registry in memory, processes, windows, programs, boxes, a clock that
// moves only when the program sleeps), and installation steps that record the
// order they are called in. The Qt tests' application is in
// qt_test_application.h.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/installation_steps.h"
#include "db/settings_location.h"
#include "platform/facilities.h"
#include "platform/host_processes.h"
#include "platform/machine.h"
#include "platform/user_interaction.h"
#include "support/fakes/fake_clock.h"
#include "support/fakes/fake_processes.h"
#include "support/fakes/fake_program_runner.h"
#include "support/fakes/fake_windows.h"
#include "support/fakes/memory_registry.h"
#include "support/fakes/recording_user_interaction.h"
#include "support/host_files.h"

namespace kestrova::testing_support {

/// Every facility of the platform as a fake, in force while it lives.
struct FakeMachine {
  platform::MemoryRegistry registry;
  platform::FakeProcesses processes;
  platform::FakeWindowSystem windows;
  platform::FakeProgramRunner programs;
  platform::RecordingUserInteraction user;
  platform::FakeClock clock;
  platform::ScopedFacilities scope{
      {&registry, &processes, &windows, nullptr, &programs, &user, &clock}};

  void SetProduct(const std::string& name, const std::string& value) {
    registry.WriteValue(platform::RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova\\", name,
                        platform::RegistryValue::String(value));
  }
  std::string Product(const std::string& name) {
    auto value = platform::ReadString(registry, platform::RootKey::LocalMachine,
                                      "SOFTWARE\\Norvik\\Kestrova\\", name);
    return value ? *value : std::string("<none>");
  }
};

/// An installed product's settings.db in its data directory on the current
/// machine (the setup's own facilities in force): what a repair keeps.
inline void PlaceInstalledSettings() {
  const std::string settings = db::InterfaceSettingsPath();
  if (settings.empty()) return;
  const std::filesystem::path host = platform::HostPath(settings);
  std::filesystem::create_directories(host.parent_path());
  WriteHostFile(host, "SQLite format 3");
}

/// Steps that record their names in CALLS and answer as set.
class RecordingSteps : public app::InstallationSteps {
 public:
  std::vector<std::string> calls;
  bool utworzKatalogi = true;
  bool usunStarePliki = true;
  bool pobierzLstInw = true;
  int serviceState = 0;
  std::vector<std::string> components;
  /// Run inside PobierzLstInw (offers the group list).
  std::function<void(std::optional<net::OfferedGroups>& offered)> groupList;
  /// Run inside StartDownload, after CHOSEN was set.
  std::function<void()> download;
  /// The user's choices StartDownload was given.
  net::GroupChoices chosen;
  std::function<void()> onEnd;
  bool endAtOnce = false;
  /// What NotArrived answers at the end of the download.
  app::MissingParts notArrived;
  app::MissingParts NotArrived() override { return notArrived; }

  /// The choices the installation was started with.
  install::InstallationChoices installChoices;
  void Choose(const install::InstallationChoices& chosenNow) override {
    installChoices = chosenNow;
  }
  void Deinstall(bool full) override { calls.push_back(full ? "Deinstall(full)" : "Deinstall"); }
  int StanUslugi(const std::string& name) override {
    calls.push_back("StanUslugi " + name);
    return serviceState;
  }
  void UruchomUsluge(const std::string& name) override { calls.push_back("UruchomUsluge " + name); }
  std::string ProgramFilesDir() override { return "C:\\Program Files"; }
  std::string DataDir() override { return "C:\\ProgramData\\Kestrova\\"; }
  bool UtworzKatalogi() override {
    calls.push_back("UtworzKatalogi");
    return utworzKatalogi;
  }
  bool UsunStarePliki() override {
    calls.push_back("UsunStarePliki");
    return usunStarePliki;
  }
  void ZapiszPortfele() override { calls.push_back("ZapiszPortfele"); }
  void ZapiszPlikiZasobow() override { calls.push_back("ZapiszPlikiZasobow"); }
  void TworzWpisy() override { calls.push_back("TworzWpisy"); }
  void RejestrujRozszerzenie() override { calls.push_back("RejestrujRozszerzenie"); }
  void PrzygotujBaze() override { calls.push_back("PrzygotujBaze"); }
  void PobierzListePlikow() override { calls.push_back("PobierzListePlikow"); }
  void SprawdzPliki(bool, std::vector<std::string>& list) override {
    calls.push_back("SprawdzPliki");
    list = components;
  }
  bool PobierzLstInw(std::optional<net::OfferedGroups>& offered) override {
    calls.push_back("PobierzLstInw");
    if (groupList) groupList(offered);
    return pobierzLstInw;
  }
  void StartDownload(const net::GroupChoices& choices, net::DownloadProgress&,
                     const std::function<void()>& end) override {
    calls.push_back("StartDownload");
    chosen = choices;
    onEnd = end;
    if (download) download();
    if (endAtOnce) end();
  }
  void CopyLinkedDates() override { calls.push_back("CopyLinkedDates"); }
  void StartUpdaterService() override { calls.push_back("StartUpdaterService"); }

  /// Whether the calls that keep the earlier version aside are recorded too.
  bool recordSetAside = false;
  void FinishEarlierSetAside() override { RecordSetAside("FinishEarlierSetAside"); }
  /// What SetAsideEarlierVersion answers.
  bool setAside = true;
  bool SetAsideEarlierVersion() override {
    RecordSetAside("SetAsideEarlierVersion");
    return setAside;
  }
  void PutBackMissingProgramFiles() override { RecordSetAside("PutBackMissingProgramFiles"); }
  void PutBackMissingGroups() override { RecordSetAside("PutBackMissingGroups"); }
  void RecordSetAside(const char* name) {
    if (recordSetAside) calls.push_back(name);
  }

  bool Called(const std::string& name) const {
    for (const auto& call : calls) {
      if (call == name) return true;
    }
    return false;
  }
};

}  // namespace kestrova::testing_support
