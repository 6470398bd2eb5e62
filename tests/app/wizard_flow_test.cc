// What the wizard does, with no window toolkit: the flow over a surface that
// records what it was asked (drawings, timers, dialogs, focus, closing) and
// the recording installation steps. The paths by presses, the refused
// agreement, a refused directory, the window's close on each page, repair
// mode, the keyboard's Enter and the saved log.
#include "app/wizard_flow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app_test_support.h"
#include "net/download_progress.h"
#include "platform/file_system.h"
#include "support/host_files.h"
#include "support/scratch_machine.h"
#include "wizard_model_test.h"

namespace kestrova::app {
namespace {

using testing_support::FakeMachine;
using testing_support::RecordingSteps;
using Names = std::vector<std::string>;

/// A window that keeps nothing but what it was asked, and answers the
/// dialogs as set.
class RecordingSurface : public WizardSurface {
 public:
  WizardModel* model = nullptr;

  void Render() override {
    ++renders;
    model->Drawn();
  }
  void RepaintNow(const std::string& control) override { repaints.push_back(control); }
  void LetMessagesRun() override { ++messageRuns; }
  bool ShowAgreement() override {
    ++agreements;
    return acceptAgreement;
  }
  void ShowUpdateNotice() override { ++notices; }
  std::optional<std::string> PickFolder(const std::string& initial) override {
    pickedFrom.push_back(initial);
    return pickedFolder;
  }
  std::optional<std::string> PickLogFile(const std::string& folder, const std::string& fileName,
                                         const std::string& filter) override {
    logDialog = {folder, fileName, filter};
    return logFile;
  }
  Names MachineDrives() const override { return {"C:\\", "D:\\"}; }
  void StartTimer(const std::string& name) override { running[name] = true; }
  void StopTimer(const std::string& name) override { running[name] = false; }
  void Focus(const std::string& control, bool byKeyboard) override {
    focused.push_back(control + (byKeyboard ? " (key)" : ""));
  }
  void HideWindow() override { hidden = true; }
  void CloseWindow() override { ++closed; }
  void OfferGroups(const net::OfferedGroups& offered) override {
    groups.clear();
    for (const net::OfferedGroup& group : offered) groups.push_back({group.name, false});
  }
  void TickAllGroups() override {
    for (net::GroupChoice& group : groups) group.ticked = true;
  }
  void UntickAllGroups() override {
    for (net::GroupChoice& group : groups) group.ticked = false;
  }
  void ToggleCurrentGroup() override {
    if (current >= 0) groups[current].ticked = !groups[current].ticked;
  }
  void FocusFirstGroupRow() override {
    if (current < 0 && !groups.empty()) current = 0;
  }
  net::GroupChoices ChosenGroups() const override { return groups; }
  net::DownloadProgress& Downloads() override { return downloads; }
  void AnimateDownloads() override { ++animations; }

  bool Running(const std::string& timer) const {
    const auto at = running.find(timer);
    return at != running.end() && at->second;
  }

  int renders = 0;
  Names repaints;
  int messageRuns = 0;
  bool acceptAgreement = true;
  int agreements = 0;
  int notices = 0;
  std::optional<std::string> pickedFolder;
  Names pickedFrom;
  Names logDialog;
  std::optional<std::string> logFile;
  std::map<std::string, bool> running;
  Names focused;
  bool hidden = false;
  int closed = 0;
  net::GroupChoices groups;
  int current = -1;
  net::MemoryDownloadProgress downloads;
  int animations = 0;
};

class WizardFlowTest : public ::testing::Test {
 protected:
  WizardFlowTest() {
    steps.groupList = [](std::optional<net::OfferedGroups>& offered) {
      offered.emplace();
      for (const char* name : {"Akcje", "Indexy_GPW", "Złoto"}) {
        offered->push_back({name, std::string("opis ") + name});
      }
    };
    steps.download = [this] {
      // What the downloader does first: its rows, the label and the bar.
      net::DownloadProgress& progress = flow.Progress();
      for (const std::string& name : net::TickedGroups(steps.chosen)) {
        progress.AddRow(name, "Oczekuję...");
      }
      progress.ShowProgress(true);
      progress.SetProgressLabel("pobieram plik Kestro.zip");
    };
    steps.components = {"Kestro.zip"};
    surface.model = &flow.Model();
    flow.Model().SetMeasure(&measure);
  }

  const WizardModel& Model() const { return flow.Model(); }
  bool InView(const std::string& name) const { return Model().InView(name); }

  std::vector<std::string> ErrorBoxes() const {
    std::vector<std::string> texts;
    for (const auto& shown : machine.user.shown) {
      if (shown.what == "error") texts.push_back(shown.text);
    }
    return texts;
  }

  /// "instaluj >>>" on the advanced path: the directory page.
  void ToDirectoryPage() {
    flow.FormCreate({});
    flow.Press(WizardAction::ToggleAdvanced);
    flow.Press(WizardAction::Install);
    ASSERT_TRUE(InView("Dalej1"));
  }

  FakeMachine machine;
  testing_support::ScratchMachine scratch;
  RecordingSteps steps;
  RunContext run;
  RecordingSurface surface;
  CharacterMeasure measure;
  WizardFlow flow{steps, run, surface};
};

TEST_F(WizardFlowTest, SimplePathByPressesInstallsDownloadsAndCloses) {
  flow.FormCreate({});
  EXPECT_TRUE(InView("InstallButon"));
  EXPECT_EQ(surface.renders, 0);  // nothing drawn before the first press
  flow.Press(WizardAction::Install);
  EXPECT_EQ(surface.agreements, 1);
  EXPECT_TRUE(flow.State().AgreementAccepted);
  EXPECT_EQ(steps.calls, (Names{"Deinstall", "UtworzKatalogi", "UsunStarePliki", "ZapiszPortfele",
                                "ZapiszPlikiZasobow", "TworzWpisy", "RejestrujRozszerzenie",
                                "PrzygotujBaze", "PobierzListePlikow", "SprawdzPliki",
                                "PobierzLstInw", "StartDownload", "CopyLinkedDates"}));
  EXPECT_TRUE(ErrorBoxes().empty());
  // The download page: every group ticked, the label and the bar shown as
  // the downloader asked, "dalej >>>" of the data page no more pressable.
  EXPECT_TRUE(InView("Pobieram"));
  EXPECT_EQ(net::TickedGroups(steps.chosen), (Names{"Akcje", "Indexy_GPW", "Złoto"}));
  EXPECT_TRUE(Model().Visible("lblPobieram"));
  EXPECT_TRUE(Model().Visible("Progress"));
  EXPECT_EQ(Model().Text("lblPobieram"), "pobieram plik Kestro.zip");
  EXPECT_EQ(surface.downloads.rows.size(), 4u);  // the component row first
  EXPECT_EQ(surface.downloads.rows[0].caption, "Kestro.zip");
  EXPECT_FALSE(Model().Pressable("Dalej3"));
  EXPECT_EQ(steps.installChoices.katalogExe, "C:\\Program Files\\Norvik\\Kestrova\\");
  EXPECT_TRUE(steps.installChoices.cbpulpit);
  EXPECT_EQ(flow.CloseRequest(), WizardAction::None);

  // The end of the download: the bar from 0 to 100 by prg, then the finish.
  steps.onEnd();
  EXPECT_TRUE(surface.Running("prg"));
  EXPECT_TRUE(surface.Running("tmrdelay"));
  EXPECT_EQ(surface.downloads.progressMax, 100);
  EXPECT_EQ(surface.downloads.progressPosition, 0);
  for (int tick = 0; tick < 25; ++tick) flow.TimerFired("prg");
  EXPECT_EQ(surface.downloads.progressPosition, 100);
  flow.TimerFired("tmrdelay");
  EXPECT_FALSE(surface.Running("prg"));
  EXPECT_FALSE(surface.Running("tmrdelay"));
  EXPECT_TRUE(flow.State().InstallCompleted);
  EXPECT_TRUE(InView("Dalej4"));
  EXPECT_TRUE(Model().Ticked("cbRun"));
  EXPECT_EQ(flow.CloseRequest(), WizardAction::Close);
  flow.Press(WizardAction::Close);
  EXPECT_EQ(surface.closed, 1);
}

TEST_F(WizardFlowTest, AdvancedPathTakesThePickedFolderAndTheUntickedGroup) {
  ToDirectoryPage();
  surface.pickedFolder = "D:\\Programy";
  flow.Press(WizardAction::PickFolder);
  // The picker opens at the directory shown; the directory becomes the
  // picked folder's "Kestrova\".
  EXPECT_EQ(surface.pickedFrom, Names{"C:\\Program Files\\Norvik\\Kestrova\\"});
  EXPECT_EQ(Model().Text("KatalogEXE"), "D:\\Programy\\Kestrova\\");
  // A cancelled picker keeps it.
  surface.pickedFolder.reset();
  flow.Press(WizardAction::PickFolder);
  EXPECT_EQ(Model().Text("KatalogEXE"), "D:\\Programy\\Kestrova\\");

  flow.Press(WizardAction::Next1);
  EXPECT_TRUE(InView("Dalej2"));
  EXPECT_TRUE(steps.calls.empty());
  flow.Press(WizardAction::Next2);
  // The data page: every group ticked, the keyboard on the first row.
  EXPECT_TRUE(InView("ListaInwestycji"));
  EXPECT_FALSE(steps.Called("StartDownload"));
  EXPECT_EQ(surface.current, 0);
  surface.current = 1;
  flow.Press(WizardAction::ToggleGroup);
  flow.Press(WizardAction::Next3);
  EXPECT_EQ(steps.installChoices.katalogExe, "D:\\Programy\\Kestrova\\");
  EXPECT_EQ(steps.chosen,
            (net::GroupChoices{{"Akcje", true}, {"Indexy_GPW", false}, {"Złoto", true}}));
  EXPECT_TRUE(InView("Pobieram"));
  EXPECT_TRUE(ErrorBoxes().empty());
}

TEST_F(WizardFlowTest, TheMenuAndTheHeaderTickAndUntickEveryGroup) {
  ToDirectoryPage();
  flow.Press(WizardAction::Next1);
  flow.Press(WizardAction::Next2);
  flow.Press(WizardAction::UntickAllGroups);
  EXPECT_TRUE(net::TickedGroups(surface.groups).empty());
  flow.Press(WizardAction::TickAllGroups);
  EXPECT_EQ(net::TickedGroups(surface.groups).size(), 3u);
}

TEST_F(WizardFlowTest, ARefusedAgreementStaysOnTheStartPage) {
  flow.FormCreate({});
  surface.acceptAgreement = false;
  flow.Press(WizardAction::Install);
  EXPECT_EQ(surface.agreements, 1);
  EXPECT_FALSE(flow.State().AgreementAccepted);
  EXPECT_EQ(ErrorBoxes(), Names{"Nie zaakceptowałe(a)ś umowy licencyjnej,\r"
                                "instalacja nie może być kontynuowana..."});
  EXPECT_TRUE(steps.calls.empty());
  EXPECT_TRUE(InView("InstallButon"));
  EXPECT_TRUE(Model().Pressable("InstallButon"));
  EXPECT_EQ(flow.CloseRequest(), WizardAction::Exit);
}

TEST_F(WizardFlowTest, AWrongDirectoryIsRefusedOnItsPage) {
  ToDirectoryPage();
  for (const char* typed : {"", "Kestrova", "Q:\\Kestrova", "C:\\Kes|trova"}) {
    SCOPED_TRACE(typed);
    machine.user.shown.clear();
    surface.focused.clear();
    flow.Model().TypedByUser("KatalogEXE", typed);
    flow.Press(WizardAction::Next1);
    EXPECT_EQ(ErrorBoxes().size(), 1u);
    EXPECT_EQ(surface.focused, Names{"KatalogEXE"});
    EXPECT_TRUE(InView("Dalej1"));
    EXPECT_FALSE(InView("Dalej2"));
    EXPECT_EQ(Model().Text("KatalogEXE"), typed);
    EXPECT_TRUE(steps.calls.empty());
  }
  // Without its final "\" the directory is taken with it.
  flow.Model().TypedByUser("KatalogEXE", "D:\\Kestrova");
  flow.Press(WizardAction::Next1);
  EXPECT_TRUE(InView("Dalej2"));
  EXPECT_EQ(Model().Text("KatalogEXE"), "D:\\Kestrova\\");
}

TEST_F(WizardFlowTest, TheWindowsCloseDoesWhatThePagesZamknijDoes) {
  flow.FormCreate({});
  EXPECT_EQ(flow.CloseRequest(), WizardAction::Exit);  // the start page
  flow.Press(WizardAction::ToggleAdvanced);
  flow.Press(WizardAction::Install);
  ASSERT_TRUE(InView("Dalej1"));
  EXPECT_EQ(flow.CloseRequest(), WizardAction::Exit);  // the directory page
  flow.Press(WizardAction::Next1);
  ASSERT_TRUE(InView("Dalej2"));
  EXPECT_EQ(flow.CloseRequest(), WizardAction::Exit);  // the connection page
  flow.Press(WizardAction::Next2);
  ASSERT_TRUE(InView("ListaInwestycji"));
  // From the installation on there is no way out until the finish page.
  EXPECT_EQ(flow.CloseRequest(), WizardAction::None);  // the data page
  flow.Press(WizardAction::Next3);
  EXPECT_EQ(flow.CloseRequest(), WizardAction::None);  // the download
  steps.onEnd();
  flow.TimerFired("tmrdelay");
  EXPECT_EQ(flow.CloseRequest(), WizardAction::Close);  // the finish page
  EXPECT_EQ(surface.closed, 0);

  // On the first page the close ends the wizard and nothing is installed.
  FakeMachine local;
  RecordingSteps localSteps;
  RunContext localRun;
  RecordingSurface localSurface;
  WizardFlow first(localSteps, localRun, localSurface);
  localSurface.model = &first.Model();
  first.FormCreate({});
  first.Press(first.CloseRequest());
  EXPECT_EQ(localSurface.closed, 1);
  EXPECT_TRUE(localSteps.calls.empty());
}

TEST_F(WizardFlowTest, AStoppedInstallationOffersOnlyZamknij) {
  steps.utworzKatalogi = false;
  flow.FormCreate({});
  flow.Press(WizardAction::Install);
  EXPECT_TRUE(flow.Driver().Stopped());
  EXPECT_TRUE(flow.FailureMarked());
  EXPECT_FALSE(steps.Called("StartDownload"));
  EXPECT_EQ(flow.CloseRequest(), WizardAction::Close);
}

TEST_F(WizardFlowTest, RepairInstallsAtOnceHidesAndClosesAfterTheNotice) {
  // A repair over an installed product that keeps its data.
  machine.SetProduct("Wersja", "70");
  testing_support::PlaceInstalledSettings();
  flow.FormCreate({"/Repair"});
  EXPECT_TRUE(flow.State().RepairMode);
  EXPECT_FALSE(flow.State().FullInstall);
  EXPECT_EQ(surface.agreements, 0);
  EXPECT_TRUE(steps.Called("StartDownload"));
  EXPECT_TRUE(surface.Running("THide"));
  // The downloader's label and bar stay hidden in repair mode.
  EXPECT_FALSE(Model().Visible("lblPobieram"));
  flow.TimerFired("THide");
  EXPECT_FALSE(surface.Running("THide"));
  EXPECT_TRUE(surface.hidden);
  steps.onEnd();
  flow.TimerFired("tmrdelay");
  EXPECT_EQ(surface.notices, 1);
  EXPECT_FALSE(Model().Ticked("cbRun"));
  EXPECT_EQ(surface.closed, 1);
  EXPECT_TRUE(machine.user.shown.empty());
}

TEST_F(WizardFlowTest, EnterMovesThroughTheProxyFieldsAndPressesAButton) {
  ToDirectoryPage();
  flow.Press(WizardAction::Next1);
  ASSERT_TRUE(InView("edtPort"));
  flow.Model().SetTicked("cbProxy", true);
  flow.Press(WizardAction::ProxyBox);
  surface.focused.clear();
  EXPECT_TRUE(flow.EnterOn("edtProxy"));
  EXPECT_EQ(surface.focused, Names{flow.TabFrom("edtProxy", true) + " (key)"});
  EXPECT_TRUE(flow.EnterOn("edtPort"));
  EXPECT_EQ(surface.focused.back(), "Dalej2 (key)");
  EXPECT_TRUE(steps.calls.empty());
  // Enter on a button presses it; on a tick box it goes on to the box.
  EXPECT_FALSE(flow.EnterOn("cbProxy"));
  EXPECT_TRUE(flow.EnterOn("wstecz2"));
  EXPECT_TRUE(InView("Dalej1"));
}

TEST_F(WizardFlowTest, TheLogIsShownEditedAndSavedInCp1250) {
  flow.FormCreate({});
  run.log.SetLines({"zażółć", "druga linia"});
  flow.DiagnosticKey();
  EXPECT_TRUE(flow.State().DiagnosticMode);
  EXPECT_TRUE(InView("Button1"));
  flow.Press(WizardAction::ShowLog);
  EXPECT_EQ(surface.notices, 1);
  EXPECT_TRUE(Model().Visible("Memo4"));
  EXPECT_EQ(Model().Text("Memo4"), "zażółć\ndruga linia");
  flow.LogViewEdited("zażółć\ndruga linia\ndopisane");
  EXPECT_EQ(run.log.Lines(), (Names{"zażółć", "druga linia", "dopisane"}));

  const std::filesystem::path file = scratch.Root() / "zapisany.log";
  surface.logFile = platform::PathText(file);
  flow.Press(WizardAction::SaveLog);
  EXPECT_EQ(surface.logDialog,
            (Names{"C:\\ProgramData\\Kestrova\\", "Kestrova_instalator.log", kLogFileFilter}));
  EXPECT_EQ(testing_support::ReadHostFile(file),
            "za\xBF\xF3\xB3\xE6\r\ndruga linia\r\ndopisane\r\n");
  // A cancelled dialog writes nothing.
  std::filesystem::remove(file);
  surface.logFile.reset();
  flow.Press(WizardAction::SaveLog);
  EXPECT_FALSE(std::filesystem::exists(file));
  // A second "Pokaz log" takes the view away.
  flow.Press(WizardAction::ShowLog);
  EXPECT_FALSE(Model().Visible("Memo4"));
}

}  // namespace
}  // namespace kestrova::app
