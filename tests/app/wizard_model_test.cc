// The wizard's pages without a window toolkit: the control table, which
// controls each page brings into view, the keyboard's order and the presses.
#include "app/wizard_model.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "wizard_model_test.h"

namespace kestrova::app {
namespace {

using Names = std::vector<std::string>;

class WizardModelTest : public ::testing::Test {
 protected:
  WizardModelTest() { model.SetMeasure(&measure); }

  /// The model after "instaluj >>>" on the advanced path: the directory page.
  void ToDirectoryPage() {
    model.SetTicked("cbAdv", true);
    model.LeaveStart(true);
    model.OfferDirectoryPage();
  }
  /// The simple path up to the download page.
  static void ToDownloadPage(WizardModel& wizard) {
    wizard.LeaveStart(false);
    wizard.OfferDirectoryPage();
    wizard.LeaveDirectoryPage(false);
    wizard.OfferConnectionPage();
    wizard.InstallationBegins(false);
    wizard.FilesBegin(false);
    wizard.InstallationEnds();
    wizard.DownloadBegins();
  }
  void ToConnectionPage() {
    ToDirectoryPage();
    model.LeaveDirectoryPage(true);
    model.OfferConnectionPage();
  }

  /// Presses Tab COUNT times from FOCUS and gives the controls reached.
  Names Tabs(std::string& focus, int count, bool forward = true) const {
    Names reached;
    for (int i = 0; i < count; ++i) {
      focus = model.NextFocus(focus, forward);
      reached.push_back(focus);
    }
    return reached;
  }

  CharacterMeasure measure;
  WizardModel model;
};

const Names kStartPage = {"Image1", "Image4", "cbAdv", "Label1", "ExitButton", "InstallButon"};
const Names kDirectoryPage = {"Image1",  "Image4",     "ExitButton", "Label24", "cbpulpit",
                              "Label21", "cbstart",    "Label22",    "cbfast",  "Label23",
                              "Label19", "KatalogEXE", "Image3",     "wstecz1", "Dalej1"};
const Names kConnectionPage = {"Image1",  "Image4",   "ExitButton", "Label27", "cbProxy", "Label26",
                               "Label28", "edtProxy", "Label29",    "edtPort", "wstecz2", "Dalej2"};

TEST_F(WizardModelTest, TheTableNamesEachControlOnceAndKeepsItOnTheSurface) {
  std::set<std::string> names;
  for (std::size_t i = 0; i < model.Count(); ++i) {
    const ControlRow& row = model.Row(i);
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
    const Rect& r = model.State(i).rect;
    EXPECT_GT(r.width, 0) << row.name;
    EXPECT_GT(r.height, 0) << row.name;
    EXPECT_GE(r.x, 0) << row.name;
    EXPECT_LE(r.x + r.width, kSurfaceWidth) << row.name;
    EXPECT_LE(r.y + r.height, kSurfaceHeight) << row.name;
    // Fonts are a face, a size and a weight; only tick boxes, pictures,
    // the bar and the log take the window system's own.
    if (row.kind == ControlKind::Label || row.kind == ControlKind::Button ||
        row.kind == ControlKind::GlowButton || row.kind == ControlKind::Edit) {
      EXPECT_STREQ(row.font.face, "Tahoma") << row.name;
      EXPECT_GT(row.font.pixels, 0) << row.name;
    }
  }
  // Labels are sized to their text by the view's measure.
  EXPECT_EQ(model.State("Label1").rect, (Rect{227, 217, 23 * 7, 15}));
  EXPECT_EQ(model.State("lblRun").rect, (Rect{142, 692, 220, 14}));
  EXPECT_EQ(WizardMenu().size(), 2u);
  EXPECT_EQ(WizardTimers().size(), 4u);
}

TEST_F(WizardModelTest, EachPageBringsItsControlsIntoViewAndBackTakesThemAway) {
  EXPECT_EQ(model.ControlsInView(), kStartPage);
  std::vector<ControlState> start;
  for (std::size_t i = 0; i < model.Count(); ++i) start.push_back(model.State(i));

  ToDirectoryPage();
  EXPECT_EQ(model.ControlsInView(), kDirectoryPage);
  EXPECT_EQ(model.State("Dalej1").rect, (Rect{kSlotLeft, kSlotTop, 75, 25}));
  model.LeaveDirectoryPage(true);
  model.OfferConnectionPage();
  EXPECT_EQ(model.ControlsInView(), kConnectionPage);
  EXPECT_FALSE(model.Enabled("edtProxy"));

  model.BackToDirectoryPage();
  EXPECT_EQ(model.ControlsInView(), kDirectoryPage);
  model.BackToStart();
  EXPECT_EQ(model.ControlsInView(), kStartPage);
  // Every group is back where it started.
  for (std::size_t i = 0; i < model.Count(); ++i) {
    if (model.Row(i).group != ControlGroup::Frame) {
      EXPECT_EQ(model.State(i).rect, start[i].rect) << model.Row(i).name;
    }
  }
}

TEST_F(WizardModelTest, TheSimplePathGoesFromTheStartToTheFinishPage) {
  model.LeaveStart(false);
  model.OfferDirectoryPage();
  model.LeaveDirectoryPage(false);
  model.OfferConnectionPage();
  model.InstallationBegins(false);
  model.ServiceWaitBegins();
  EXPECT_TRUE(model.InView("Progress"));
  model.ServiceWaitEnds();
  model.FilesBegin(false);
  // No way out while the files are laid out.
  EXPECT_EQ(model.CloseAction(), WizardAction::None);
  model.InstallationEnds();
  model.DownloadBegins();
  EXPECT_EQ(model.ControlsInView(),
            (Names{"Image1", "Image4", "lblPobieram", "Dalej3", "Pobieram"}));
  EXPECT_EQ(model.FocusOrder(), (Names{"Pobieram"}));
  model.ShowFinish("", false);
  EXPECT_EQ(model.ControlsInView(), (Names{"Image1", "Image4", "Dalej4", "lbl1", "lbl2", "lbl3",
                                           "lbl4", "cbRun", "lblRun"}));
  EXPECT_EQ(model.Text("lbl1"), "Instalacja zakończona pomyślnie.");
  EXPECT_EQ(model.FocusOrder(), (Names{"cbRun", "Dalej4"}));
  EXPECT_EQ(model.CloseAction(), WizardAction::Close);
  EXPECT_EQ(model.ActionOf("lblRun"), WizardAction::ToggleRun);
}

TEST_F(WizardModelTest, AFinishWithMissingPartsNamesThemAndOffersNoProgram) {
  const std::string missing(200, 'x');  // four lines: it takes the thanks' place
  ToDownloadPage(model);
  model.ShowFinish(missing, true);
  EXPECT_EQ(model.Text("lbl1"), "Instalacja nie została ukończona w całości.");
  EXPECT_FALSE(model.Visible("lbl4"));
  EXPECT_EQ(model.State("lblBraki").rect.y, WizardModel::kThanksTop);
  EXPECT_LE(model.State("cbRun").rect.y, WizardModel::kRunLowest);
  EXPECT_FALSE(model.Ticked("cbRun"));
  EXPECT_EQ(model.FocusOrder(), (Names{"Dalej4"}));

  EXPECT_TRUE(NamesMainProgram({"Aktualizator.exe", "KESTRO.EXE"}));
  EXPECT_FALSE(NamesMainProgram({"Aktualizator.exe", "Kestro.exe.old"}));

  WizardModel stopped;
  stopped.SetMeasure(&measure);
  stopped.LeaveStart(false);
  stopped.OfferDirectoryPage();
  stopped.LeaveDirectoryPage(false);
  stopped.OfferConnectionPage();
  stopped.InstallationBegins(false);
  stopped.FilesBegin(false);
  stopped.InstallationStopped("Brak miejsca na dysku C:\\");
  EXPECT_TRUE(stopped.FailureMarked());
  EXPECT_EQ(stopped.Text("lbl1"), "Instalacja zakończona niepowodzeniem");
  EXPECT_TRUE(stopped.InView("lblBraki"));
  EXPECT_FALSE(stopped.InView("lbl2"));
  EXPECT_FALSE(stopped.Ticked("cbRun"));
  EXPECT_EQ(stopped.CloseAction(), WizardAction::Close);
}

TEST_F(WizardModelTest, TheKeyboardGoesThroughTheControlsInViewOnly) {
  // The start page: its tick box first, then the bottom row left to right.
  EXPECT_EQ(model.FocusOrder(), (Names{"cbAdv", "ExitButton", "InstallButon"}));
  std::string focus;
  EXPECT_EQ(Tabs(focus, 4), (Names{"cbAdv", "ExitButton", "InstallButon", "cbAdv"}));
  EXPECT_EQ(Tabs(focus, 2, false), (Names{"InstallButon", "ExitButton"}));
  // The diagnostic "Pokaz log" (88, 272) stands in the bottom row (271).
  model.ShowDiagnostics();
  EXPECT_EQ(model.FocusOrder(), (Names{"cbAdv", "ExitButton", "Button1", "InstallButon"}));

  // Space on the box, then Enter on "instaluj >>>": the directory page.
  model.SetTicked("cbAdv", true);
  EXPECT_EQ(model.Enter("InstallButon").press, WizardAction::Install);
  ToDirectoryPage();
  EXPECT_EQ(model.FocusOrder(), (Names{"cbpulpit", "cbstart", "cbfast", "KatalogEXE", "Image3",
                                       "ExitButton", "Button1", "wstecz1", "Dalej1"}));
  EXPECT_EQ(model.Enter("Dalej1").press, WizardAction::Next1);
  EXPECT_EQ(model.Enter("Image3").press, WizardAction::PickFolder);
  EXPECT_FALSE(model.Enter("KatalogEXE").taken);
}

TEST_F(WizardModelTest, EnterOnTheProxyFieldsMovesOnAndAfterThePortToDalej) {
  ToConnectionPage();
  model.SetTicked("cbProxy", true);
  model.ProxyBoxChanged(std::make_pair(std::string("10.0.0.8"), std::string("3128")));
  EXPECT_TRUE(model.Enabled("edtPort"));
  EXPECT_EQ(model.Text("edtProxy"), "10.0.0.8");
  EXPECT_EQ(model.FocusOrder(),
            (Names{"cbProxy", "edtProxy", "edtPort", "ExitButton", "wstecz2", "Dalej2"}));
  EXPECT_TRUE(model.Enter("edtProxy").focusNext);
  EXPECT_EQ(model.Enter("edtPort").focus, "Dalej2");
  // Unticked, the fields are emptied and leave the order.
  model.SetTicked("cbProxy", false);
  model.ProxyBoxChanged(std::nullopt);
  EXPECT_EQ(model.Text("edtProxy"), "");
  EXPECT_EQ(model.FocusOrder(), (Names{"cbProxy", "ExitButton", "wstecz2", "Dalej2"}));
  // While the installation runs "dalej >>>" is disabled: Enter on the port
  // goes to the next control, never to "zamknij" by the slot.
  model.Enable("Dalej2", false);
  EXPECT_TRUE(model.Enter("edtPort").focusNext);
}

TEST_F(WizardModelTest, AViewIsToldOfEveryChangeAlsoToTheSameValue) {
  model.Drawn();
  const std::size_t exit = *model.Find("ExitButton");
  EXPECT_EQ(model.Changed(exit), kChangedNothing);
  model.Show("ExitButton");  // already shown: drawn again all the same
  EXPECT_EQ(model.Changed(exit), unsigned{kChangedVisible});
  // What the user did in the view is taken over without drawing it again.
  model.TickedByUser("cbAdv", true);
  EXPECT_EQ(model.Changed(*model.Find("cbAdv")), kChangedNothing);
  EXPECT_TRUE(model.Ticked("cbAdv"));
  model.ShowGroupChoice();
  EXPECT_EQ(model.Raised(), std::vector<std::size_t>{*model.Find("ListaInwestycji")});
  EXPECT_FALSE(model.Find("NoSuchControl").has_value());
  EXPECT_FALSE(model.InView("NoSuchControl"));
}

}  // namespace
}  // namespace kestrova::app
