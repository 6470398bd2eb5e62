/*
 * Checks how the first command-line argument, the installed version and the state of the updater
 * service decide what a start of the setup does. The table tests call RunModeFor and
 * InstalledVersion directly; the others run RunStartupPass and compare its outcome, the RunState
 * it fills in and the steps it asked for. The FakeMachine is not an argument of the pass, so it
 * has to exist and hold its product values before the call. It supplies the user's answers and
 * records boxes and commands, while RecordingSteps records service and uninstall steps.
 */
#include "app/startup_pass.h"

#include <gtest/gtest.h>

#include "app_test_support.h"
#include "install/installation_settings.h"
#include "support/scratch_machine.h"

namespace kestrova::app {
namespace {

using testing_support::FakeMachine;
using testing_support::RecordingSteps;

// Wizard is the fallback: no argument, a different letter case or an unknown first word all end
// there, even when a valid mode follows, as in "-x /Repair".
TEST(RunModeTest, OnlyTheFirstArgumentCountsAndIsComparedExactly) {
  struct Case {
    std::vector<std::string> arguments;
    RunMode mode;
  } cases[] = {
      {{}, RunMode::Wizard},
      {{"UNINSTALL"}, RunMode::Uninstall},
      {{"SERVICE"}, RunMode::Service},
      {{"/Repair"}, RunMode::Repair},
      {{"uninstall"}, RunMode::Wizard},
      {{"/repair"}, RunMode::Wizard},
      {{"Service"}, RunMode::Wizard},
      {{"/Repair", "UNINSTALL"}, RunMode::Repair},
      {{"-x", "/Repair"}, RunMode::Wizard},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RunModeFor(c.arguments), c.mode) << (c.arguments.empty() ? "" : c.arguments[0]);
  }
}

TEST(InstalledVersionTest, MissingEmptyOrNotANumberCountsAsZero) {
  FakeMachine machine;
  // Asked before the first SetProduct, so this is the case of a value that does not exist at all.
  EXPECT_EQ(InstalledVersion(nullptr), 0);
  // "82a" gives 0 and not 82: the whole text has to be a number, a leading one is not enough.
  for (auto [text, version] : std::vector<std::pair<std::string, int>>{
           {"82", 82}, {"", 0}, {"abc", 0}, {"82a", 0}, {"70", 70}}) {
    machine.SetProduct("Wersja", text);
    EXPECT_EQ(InstalledVersion(nullptr), version) << text;
  }
}

// The rows sit on both sides of two limits. Version 82 is let through and 83 refused; a repair
// over 69 is a full installation, over 70 it is not, provided settings.db is there.
TEST(StartupPassTest, RunModesAndTheOlderVersionRefusal) {
  struct Case {
    std::vector<std::string> arguments;
    std::string installed;  // "Wersja"; empty: none
    bool answer;            // to the uninstall question
    // No row has both quit and start true; the wizard rows that are not refused have neither.
    bool quit, start, repair, full;
    int boxes;  // error boxes shown
    std::vector<std::string> calls;
    bool data = true;  // the installed product's settings.db is there
  } cases[] = {
      {{}, "", true, false, false, false, true, 0, {}},
      {{}, "82", true, false, false, false, true, 0, {}},
      {{}, "83", true, true, false, false, true, 1, {}},
      {{"/Repair"}, "69", true, false, true, true, true, 0, {}},
      {{"/Repair"}, "70", true, false, true, true, false, 0, {}},
      {{"/Repair"}, "82", true, false, true, true, false, 0, {}},
      {{"/Repair"}, "83", true, true, false, true, false, 1, {}},
      // A removed product leaves its version in the product key but no data:
      // the repair installs in full, the data download with it.
      {{"/Repair"}, "82", true, false, true, true, true, 0, {}, false},
      {{"/Repair"}, "70", true, false, true, true, true, 0, {}, false},
      {{"/Repair", "UNINSTALL"}, "", true, false, true, true, true, 0, {}},
      {{"/repair"}, "", true, false, false, false, true, 0, {}},
      {{"UNINSTALL"}, "70", true, true, false, false, true, 0, {"Deinstall(full)"}},
      {{"UNINSTALL"}, "70", false, true, false, false, true, 0, {}},
      // The refusal also comes in uninstall mode: the quit request lets the pass run on.
      {{"UNINSTALL"}, "90", false, true, false, false, true, 1, {}},
      {{"uninstall"}, "70", true, false, false, false, true, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE((c.arguments.empty() ? std::string("(none)") : c.arguments[0]) + " over " +
                 c.installed);
    // Made anew for each row: the rows with data false rely on finding no settings.db from the row
    // before.
    testing_support::ScratchMachine scratch;
    FakeMachine machine;
    machine.user.answer = c.answer;
    // An empty version is left unset, so such a row tests a missing value, which counts as 0. That
    // is why "/Repair" with "UNINSTALL" behind it is full although settings.db is there.
    if (!c.installed.empty()) machine.SetProduct("Wersja", c.installed);
    if (c.data) testing_support::PlaceInstalledSettings();
    RecordingSteps steps;
    RunState state;
    state.DiagnosticMode = true;  // the pass starts from the initial values
    StartupOutcome outcome =
        RunStartupPass(c.arguments, state, steps, install::InstallationSettings{}, nullptr);
    EXPECT_EQ(outcome.quitRequested, c.quit);
    EXPECT_EQ(outcome.startInstallation, c.start);
    EXPECT_EQ(state.RepairMode, c.repair);
    EXPECT_EQ(state.FullInstall, c.full);
    EXPECT_FALSE(state.DiagnosticMode);
    EXPECT_EQ(steps.calls, c.calls);
    int boxes = 0;
    // Only error boxes count. The uninstall row over version 90 brings up the question as well,
    // and its expected number is still 1.
    for (const auto& shown : machine.user.shown) boxes += shown.what == "error";
    EXPECT_EQ(boxes, c.boxes);
  }
}

TEST(StartupPassTest, UninstallAsksWithTakAndNie) {
  FakeMachine machine;
  RecordingSteps steps;
  RunState state;
  // Answering no keeps the run at the question alone: one box shown and, as checked last, no step
  // called.
  machine.user.answer = false;
  RunStartupPass({"UNINSTALL"}, state, steps, install::InstallationSettings{}, nullptr);
  ASSERT_EQ(machine.user.shown.size(), 1u);
  const auto& question = machine.user.shown[0];
  EXPECT_EQ(question.what, "question");
  EXPECT_EQ(question.caption, "Kestrova PRO");
  EXPECT_EQ(question.text, "Odinstalować program Kestrova PRO?");
  EXPECT_EQ(question.yes, "Tak");
  EXPECT_EQ(question.no, "Nie");
  EXPECT_TRUE(steps.calls.empty());
}

TEST(StartupPassTest, OlderVersionBoxNamesTheDistributorSite) {
  FakeMachine machine;
  // 83 is the lowest version the table above shows refused, so the box comes up even in a plain
  // wizard start.
  machine.SetProduct("Wersja", "83");
  RecordingSteps steps;
  RunState state;
  install::InstallationSettings settings;
  settings.distributorSite = "www.dystrybutor.example.pl";
  RunStartupPass({}, state, steps, settings, nullptr);
  ASSERT_EQ(machine.user.shown.size(), 1u);
  EXPECT_EQ(machine.user.shown[0].text,
            "Próbujesz zainstalować starszą wersję programu.\rPobierz najnowszą wersję ze strony " +
                std::string("www.dystrybutor.example.pl"));
}

// State 1 leads to a start through the steps and no command; state 0 leads to one command that
// registers the service and no start. Either way the pass asks to quit and no installation begins.
TEST(StartupPassTest, ServiceModeStartsARegisteredServiceOrRegistersIt) {
  struct Case {
    std::string directory;
    int serviceState;
    std::string currentDirectory;
    std::vector<std::string> calls;
    size_t commands;
  } cases[] = {
      {"C:\\Program Files\\Norvik\\Kestrova\\",
       1,
       "C:\\Program Files\\Norvik\\Kestrova\\",
       {"StanUslugi Aktualizator Kestrova PRO", "UruchomUsluge kVUpd_SVC"},
       0},
      {"C:\\Program Files\\Norvik\\Kestrova\\",
       0,
       "C:\\Program Files\\Norvik\\Kestrova\\",
       {"StanUslugi Aktualizator Kestrova PRO"},
       1},
      // An empty Katalog leaves the current directory as it is.
      {"", 0, "C:\\Start", {"StanUslugi Aktualizator Kestrova PRO"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.directory + " state " + std::to_string(c.serviceState));
    FakeMachine machine;
    // Differs from Katalog, so that a changed directory can be told from one left alone.
    machine.programs.currentDirectory = "C:\\Start";
    machine.SetProduct("Katalog", c.directory);
    RecordingSteps steps;
    steps.serviceState = c.serviceState;
    RunState state;
    StartupOutcome outcome =
        RunStartupPass({"SERVICE"}, state, steps, install::InstallationSettings{}, nullptr);
    EXPECT_TRUE(outcome.quitRequested);
    EXPECT_FALSE(outcome.startInstallation);
    EXPECT_EQ(steps.calls, c.calls);
    EXPECT_EQ(machine.programs.currentDirectory, c.currentDirectory);
    // Has to stop the test on a mismatch, because calls[0] is read below.
    ASSERT_EQ(machine.programs.calls.size(), c.commands);
    if (c.commands == 1) {
      EXPECT_EQ(machine.programs.calls[0].what, "exec");
      EXPECT_EQ(machine.programs.calls[0].commandOrTarget, "cmd.exe /c AktKVSRV /install /silent");
      EXPECT_EQ(machine.programs.calls[0].show, platform::ShowState::Hidden);
      // The command names AktKVSRV without a path, so it depends on the directory it runs in. The
      // change to Katalog therefore has to come before the command.
      EXPECT_EQ(machine.programs.calls[0].directory, c.currentDirectory);
    }
  }
}

}  // namespace
}  // namespace kestrova::app
