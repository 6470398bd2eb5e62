// The installation driver without a window: its table of steps, what each
// kind of failure does, and what the run reports at its end.
#include "app/installation_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/unattended_view.h"
#include "app_test_support.h"
#include "logs/install_log.h"
#include "net/download_progress.h"
#include "platform/run_incidents.h"
#include "platform/text_encoding.h"
#include "support/host_files.h"
#include "support/scratch_machine.h"

namespace kestrova::app {
namespace {

using testing_support::FakeMachine;
using testing_support::RecordingSteps;

// A view that records what the driver showed, in order.
class RecordingView : public InstallationView {
 public:
  install::InstallationChoices Choices() const override { return choices; }
  bool Advanced() const override { return advanced; }
  net::DownloadProgress& Progress() override { return progress; }
  void OfferGroups(const net::OfferedGroups& offered) override {
    groups.clear();
    for (const net::OfferedGroup& group : offered) groups.push_back({group.name, false});
  }
  void TickAllGroups() override {
    for (net::GroupChoice& group : groups) group.ticked = true;
  }
  net::GroupChoices ChosenGroups() const override { return groups; }
  void InstallationBegins() override { shown.push_back("InstallationBegins"); }
  void ServiceWaitBegins() override { shown.push_back("ServiceWaitBegins"); }
  void ServiceWaitTick() override {}
  void ServiceWaitEnds() override { shown.push_back("ServiceWaitEnds"); }
  void ProgramsNotEnded(const std::string& message) override {
    shown.push_back("ProgramsNotEnded " + message);
  }
  void FilesBegin() override { shown.push_back("FilesBegin"); }
  void InstallationStopped(const std::string& reason) override {
    shown.push_back(reason.empty() ? "InstallationStopped" : "InstallationStopped " + reason);
  }
  void GroupListFailed() override { shown.push_back("GroupListFailed"); }
  void ShowGroupChoice() override { shown.push_back("ShowGroupChoice"); }
  void InstallationEnds() override { shown.push_back("InstallationEnds"); }
  void DownloadBegins() override { shown.push_back("DownloadBegins"); }
  void DownloadEnded() override { shown.push_back("DownloadEnded"); }
  void ShowFinish(const MissingParts& missing) override {
    shown.push_back("ShowFinish " + MissingPartsText(missing));
  }

  install::InstallationChoices choices;
  bool advanced = false;
  net::MemoryDownloadProgress progress;
  net::GroupChoices groups;
  std::vector<std::string> shown;
};

// Steps whose chosen step raises an error instead of answering.
class ThrowingSteps : public RecordingSteps {
 public:
  std::string throwIn;
  void PrzygotujBaze() override {
    RecordingSteps::PrzygotujBaze();
    if (throwIn == "PrzygotujBaze") throw std::runtime_error("baza zablokowana");
  }
  void ZapiszPortfele() override {
    RecordingSteps::ZapiszPortfele();
    if (throwIn == "ZapiszPortfele") throw std::runtime_error("dysk pełny");
  }
  void FinishEarlierSetAside() override {
    RecordingSteps::FinishEarlierSetAside();
    if (!firstStepSaw) firstStepSaw = installChoices;
  }
  MissingParts NotArrived() override { return missing; }
  install::RestoredParts RestoredEarlierParts() override { return restored; }
  MissingParts missing;
  /// The choices as the first step of the table found them.
  std::optional<install::InstallationChoices> firstStepSaw;
  install::RestoredParts restored;
};

class InstallationDriverTest : public ::testing::Test {
 protected:
  InstallationDriverTest() {
    view.choices.katalogExe = "C:\\Program Files\\Norvik\\Kestrova\\";
    // The simulated download is over by the time Install returns, so tests can call Finish
    // directly afterwards without an event loop or a wait.
    steps.endAtOnce = true;
  }

  // Leaves out the entries that begin with "StanUslugi", so an expected list names the
  // installation's steps in order without fixing how many times the service was queried. The match
  // is on the prefix, because rfind with position 0 can only succeed at the start of the string.
  std::vector<std::string> StepCalls() const {
    std::vector<std::string> calls;
    for (const std::string& call : steps.calls) {
      if (call.rfind("StanUslugi", 0) != 0) calls.push_back(call);
    }
    return calls;
  }

  FakeMachine machine;
  ThrowingSteps steps;
  RecordingView view;
  RunContext run;
  RunState& state = run.install.state;
  InstallationDriver driver{steps, view, run};
};

TEST_F(InstallationDriverTest, ThePlanIsTheInstallationInItsOrderWithWhatEachFailureDoes) {
  struct Expected {
    const char* name;
    OnFailure onFailure;
  };
  const Expected expected[] = {
      {"AktKVSRV.exe", OnFailure::kEndPress},
      {"ZamknijOkno TAktualizator", OnFailure::kEndPress},
      {"Oczekiwanie na zamknięcie usługi", OnFailure::kCannotFail},
      {"Kestro.exe", OnFailure::kEndPress},
      {"FinishEarlierSetAside", OnFailure::kStopInstallation},
      {"Deinstall", OnFailure::kStopInstallation},
      {"Proszę czekać...", OnFailure::kCannotFail},
      {"UtworzKatalogi", OnFailure::kStopInstallation},
      {"ZapiszUstawienie", OnFailure::kStopInstallation},
      {"UsunStarePliki", OnFailure::kStopInstallation},
      {"ZapiszPortfele", OnFailure::kStopInstallation},
      {"ZapiszPlikiZasobow", OnFailure::kStopInstallation},
      {"TworzWpisy", OnFailure::kStopInstallation},
      {"RejestrujRozszerzenie", OnFailure::kStopInstallation},
      {"PrzygotujBaze", OnFailure::kToTheEnd},
      {"PobierzListePlikow", OnFailure::kToTheEnd},
      {"SprawdzPliki", OnFailure::kToTheEnd},
      {"Pobieram", OnFailure::kCannotFail},
      {"PobierzLstInw", OnFailure::kGoOnWithoutGroupList},
      {"ListaInwestycji", OnFailure::kCannotFail},
  };
  const std::vector<DriverStep> plan = driver.Plan();
  ASSERT_EQ(plan.size(), std::size(expected));
  for (std::size_t i = 0; i < plan.size(); ++i) {
    EXPECT_EQ(std::string(plan[i].name), expected[i].name) << i;
    EXPECT_EQ(plan[i].onFailure, expected[i].onFailure) << plan[i].name;
  }
  // Making the plan runs nothing.
  EXPECT_TRUE(steps.calls.empty());
  EXPECT_TRUE(view.shown.empty());
}

TEST_F(InstallationDriverTest, AWholeRunGoesFromTheFirstStepToTheFinish) {
  // One component and one group are enough to follow both through the run: the component must
  // become a row of the progress, and the group must pass through OfferGroups and come out ticked.
  steps.components = {"Kestro.zip"};
  steps.groupList = [](std::optional<net::OfferedGroups>& offered) {
    offered = net::OfferedGroups{{"Akcje", "Akcje GPW"}};
  };
  driver.Install();
  // The list is shorter than the plan, since some planned steps leave no entry here.
  // StartDownload, StartUpdaterService and CopyLinkedDates come last and are not in the plan: they
  // follow once its steps are done.
  EXPECT_EQ(StepCalls(), (std::vector<std::string>{
                             "Deinstall", "UtworzKatalogi", "UsunStarePliki", "ZapiszPortfele",
                             "ZapiszPlikiZasobow", "TworzWpisy", "RejestrujRozszerzenie",
                             "PrzygotujBaze", "PobierzListePlikow", "SprawdzPliki", "PobierzLstInw",
                             "StartDownload", "StartUpdaterService", "CopyLinkedDates"}));
  EXPECT_EQ(view.shown, (std::vector<std::string>{
                            "InstallationBegins", "ServiceWaitBegins", "ServiceWaitEnds",
                            "FilesBegin", "InstallationEnds", "DownloadBegins", "DownloadEnded"}));
  // The component row, and every group ticked for the download.
  ASSERT_EQ(view.progress.rows.size(), 1u);
  EXPECT_EQ(view.progress.rows[0].caption, "Kestro.zip");
  EXPECT_TRUE(view.groups.at(0).ticked);
  EXPECT_TRUE(driver.DownloadOver());

  // Install leaves the finish page unshown, as the view's list above ends with DownloadEnded.
  // Finish is the separate call that shows it and sets InstallCompleted, and the updater program
  // is checked after it.
  driver.Finish();
  EXPECT_TRUE(state.InstallCompleted);
  EXPECT_EQ(view.shown.back(), "ShowFinish ");
  EXPECT_EQ(driver.Result(), RunResult::kInstalled);
  ASSERT_FALSE(machine.programs.calls.empty());
  EXPECT_EQ(machine.programs.calls[0].commandOrTarget,
            "C:\\Program Files\\Norvik\\Kestrova\\Aktualizator.exe");
}

TEST_F(InstallationDriverTest, EachKindOfFailureEndsWhereItsPolicySays) {
  struct Case {
    const char* what;
    std::function<void(ThrowingSteps&)> fail;
    const char* lastStep;
    bool stopped;
    bool downloaded;
    RunResult result;
  };
  const Case cases[] = {
      {"directories", [](ThrowingSteps& s) { s.utworzKatalogi = false; }, "UtworzKatalogi", true,
       false, RunResult::kStopped},
      {"old files", [](ThrowingSteps& s) { s.usunStarePliki = false; }, "UsunStarePliki", true,
       false, RunResult::kStopped},
      {"payload raised", [](ThrowingSteps& s) { s.throwIn = "ZapiszPortfele"; }, "ZapiszPortfele",
       true, false, RunResult::kStopped},
      // Preparing the data fails: the rest of it is passed over and the
      // download still starts.
      {"database raised", [](ThrowingSteps& s) { s.throwIn = "PrzygotujBaze"; }, "CopyLinkedDates",
       false, true, RunResult::kInstalled},
      {"no group list", [](ThrowingSteps& s) { s.pobierzLstInw = false; }, "CopyLinkedDates", false,
       true, RunResult::kNoGroupList},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeMachine local;
    ThrowingSteps localSteps;
    localSteps.endAtOnce = true;
    c.fail(localSteps);
    RecordingView localView;
    InstallationDriver localDriver(localSteps, localView, run);
    localDriver.Install();
    EXPECT_EQ(localSteps.calls.back(), c.lastStep);
    EXPECT_EQ(localDriver.Stopped(), c.stopped);
    EXPECT_EQ(localSteps.Called("StartDownload"), c.downloaded);
    EXPECT_EQ(localDriver.Result(), c.result);
    if (c.stopped) {
      // The finish page names what stopped the installation where a step
      // raised it.
      const bool raised = localSteps.throwIn == "ZapiszPortfele";
      EXPECT_EQ(localView.shown.back(),
                raised ? "InstallationStopped dysk pełny" : "InstallationStopped");
    }
  }
  // A raised error is written to the install log where it is caught.
  const auto& lines = run.log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "dysk pełny"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "baza zablokowana"), lines.end());
}

TEST_F(InstallationDriverTest, TheChoicesAreTakenBeforeTheFirstStep) {
  view.choices.cbProxy = true;
  view.choices.edtProxy = "proxy.firma.pl";
  state.DiagnosticMode = true;
  driver.Install();
  ASSERT_TRUE(steps.firstStepSaw);
  EXPECT_EQ(steps.firstStepSaw->katalogExe, "C:\\Program Files\\Norvik\\Kestrova\\");
  EXPECT_EQ(steps.firstStepSaw->edtProxy, "proxy.firma.pl");
}

TEST_F(InstallationDriverTest, AProgramThatWillNotEndIsShownAndLoggedAndThePressCanComeAgain) {
  machine.processes.running = {{12, "Kestro.exe"}};
  machine.processes.refused = {12};
  driver.Install();
  ASSERT_FALSE(view.shown.empty());
  const std::string prefix = "ProgramsNotEnded ";
  ASSERT_EQ(view.shown.back().rfind(prefix, 0), 0u);
  const std::string message = view.shown.back().substr(prefix.size());
  EXPECT_FALSE(message.empty());
  // The refusal's words, as they are, are the one line the press adds.
  std::vector<std::string> expected = logs::InstallLog().Lines();
  expected.push_back(message);
  EXPECT_EQ(run.log.Lines(), expected);
  EXPECT_TRUE(StepCalls().empty());
  EXPECT_FALSE(driver.Stopped());
  machine.processes.refused.clear();
  driver.Install();
  EXPECT_TRUE(steps.Called("StartDownload"));
  EXPECT_EQ(driver.Result(), RunResult::kInstalled);
}

TEST_F(InstallationDriverTest, WithoutAGroupListTheTableGoesOnToTheGroupChoice) {
  view.advanced = true;
  steps.pobierzLstInw = false;
  driver.Install();
  // The person is told, the group page still comes, and nothing more is
  // written than PobierzLstInw wrote itself.
  const std::vector<std::string> tail(view.shown.end() - 3, view.shown.end());
  EXPECT_EQ(tail,
            (std::vector<std::string>{"GroupListFailed", "ShowGroupChoice", "InstallationEnds"}));
  ASSERT_EQ(machine.user.shown.size(), 1u);
  EXPECT_EQ(run.log.Lines(), logs::InstallLog().Lines());
  EXPECT_TRUE(driver.GroupListFailed());
  EXPECT_FALSE(steps.Called("StartDownload"));
  EXPECT_EQ(driver.Result(), RunResult::kNoGroupList);
}

// Missing parts do not stop the run; they change its result to kIncomplete and put one identical
// text on the finish page and on the last line of the log.
TEST_F(InstallationDriverTest, WhatDidNotArriveIsNamedOnTheFinishAndInTheLog) {
  steps.missing.groups = {"Akcje", "Złoto"};
  steps.missing.programFiles = {"Kestro.exe"};
  driver.Install();
  driver.Finish();
  const std::string text =
      "Nie pobrano danych grup: Akcje, Złoto. Nie pobrano plików programu: Kestro.exe.";
  EXPECT_EQ(view.shown.back(), "ShowFinish " + text);
  EXPECT_EQ(run.log.Lines().back(), text);
  EXPECT_EQ(driver.Result(), RunResult::kIncomplete);

  // Only one kind missing, and nothing.
  EXPECT_EQ(MissingPartsText({{"NC"}, {}, {}}), "Nie pobrano danych grup: NC.");
  EXPECT_EQ(MissingPartsText({{}, {"Aktualizator.exe", "Licencja.txt"}, {}}),
            "Nie pobrano plików programu: Aktualizator.exe, Licencja.txt.");
  // An empty list adds no sentence, so three empty lists give an empty text and not a heading
  // without names.
  EXPECT_EQ(MissingPartsText({}), "");
  // Parts whose earlier version was put back are named as such.
  EXPECT_EQ(MissingPartsText({{"NC"}, {"Kestro.exe"}, {"Kestro.exe", "NC"}}),
            "Nie pobrano danych grup: NC. Nie pobrano plików programu: Kestro.exe. "
            "Pozostała poprzednia wersja: Kestro.exe, NC.");
}

// The earlier version could not be set aside: it is not removed, the
// installation stops with the reason in the install log (saved by an
// unattended run) and on the view, and the run ends as stopped.
TEST_F(InstallationDriverTest, AnEarlierVersionThatCannotBeSetAsideIsNotRemoved) {
  testing_support::ScratchMachine disk;
  steps.recordSetAside = true;
  steps.setAside = false;
  const std::string dataDir = steps.DataDir();
  std::filesystem::create_directories(disk.Host(dataDir));
  state.RepairMode = true;
  driver.Install();
  EXPECT_EQ(StepCalls(),
            (std::vector<std::string>{"FinishEarlierSetAside", "SetAsideEarlierVersion",
                                      "FinishEarlierSetAside"}));
  EXPECT_TRUE(driver.Stopped());
  EXPECT_EQ(driver.Result(), RunResult::kStopped);
  EXPECT_EQ(view.shown.back(),
            std::string("InstallationStopped ") + install::kSetAsideFailedMessage);
  EXPECT_EQ(run.log.Lines().back(), install::kSetAsideFailedMessage);
  const std::string saved =
      platform::Cp1250ToUtf8(testing_support::ReadHostFile(disk.Host(dataDir + "install.log")));
  EXPECT_NE(saved.find(install::kSetAsideFailedMessage), std::string::npos) << saved;
}

// What the run ends with when something did not arrive or went wrong on the
// machine: the earlier version standing in counts as missing, and so does a
// full disk or a locked hive met on the way.
TEST_F(InstallationDriverTest, EarlierPartsAndMachineIncidentsMakeTheRunIncomplete) {
  struct Case {
    const char* what;
    install::RestoredParts restored;
    std::optional<platform::Incident> incident;
    const char* text;
  } cases[] = {
      {"the program files put back",
       {{"Kestro.exe", "Aktualizator.exe"}, {}},
       {},
       "Pozostała poprzednia wersja: Kestro.exe, Aktualizator.exe."},
      {"groups put back",
       {{}, {"Akcje", "Złoto"}},
       {},
       "Pozostała poprzednia wersja: Akcje, Złoto."},
      {"a full disk", {}, platform::Incident::DiskFull, ""},
      {"a locked hive", {}, platform::Incident::RegistryLocked, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ThrowingSteps localSteps;
    localSteps.endAtOnce = true;
    localSteps.restored = c.restored;
    RecordingView localView;
    RunContext localRun;
    InstallationDriver localDriver(localSteps, localView, localRun);
    localDriver.Install();
    if (c.incident) localRun.incidents.Report(*c.incident, "C:\\ProgramData\\Kestrova\\x");
    localDriver.Finish();
    EXPECT_EQ(localDriver.Result(), RunResult::kIncomplete);
    EXPECT_EQ(localView.shown.back(), std::string("ShowFinish ") + c.text);
    if (*c.text) {
      const auto& lines = localRun.log.Lines();
      EXPECT_NE(std::find(lines.begin(), lines.end(), c.text), lines.end());
    }
  }
}

TEST_F(InstallationDriverTest, TheUnattendedViewOffersTheStoredProxyOrTheSystemsOne) {
  EXPECT_EQ(UnattendedView(steps, {}, &run.log).Choices().katalogExe,
            "C:\\Program Files\\Norvik\\Kestrova\\");
  EXPECT_FALSE(UnattendedView(steps, {}, &run.log).Choices().cbProxy);
  machine.SetProduct("PE", "1");
  machine.SetProduct("PA", "proxy.firma.pl");
  machine.SetProduct("PP", "3128");
  install::InstallationChoices stored = UnattendedView(steps, {}, &run.log).Choices();
  EXPECT_TRUE(stored.cbProxy);
  EXPECT_EQ(stored.edtProxy, "proxy.firma.pl");
  EXPECT_EQ(stored.edtPort, "3128");
  const char* const kInternet = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
  machine.registry.WriteValue(platform::RootKey::CurrentUser, kInternet, "ProxyEnable",
                              platform::RegistryValue::Dword(1));
  machine.registry.WriteValue(platform::RootKey::CurrentUser, kInternet, "ProxyServer",
                              platform::RegistryValue::String("system.lan:8888"));
  install::InstallationChoices system = UnattendedView(steps, {}, &run.log).Choices();
  EXPECT_EQ(system.edtProxy, "system.lan");
  EXPECT_EQ(system.edtPort, "8888");
}

}  // namespace
}  // namespace kestrova::app
