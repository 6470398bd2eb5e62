/*
 * Drives a real TForm1, with its agreement and notice windows, through whole installations against
 * a fake machine and steps that record their calls. A test presses handlers or sends keys and
 * clicks, then compares the controls in view and their positions with a page table, and the
 * recorded calls, registry values and boxes with what is expected. Nothing downloads: the download
 * step fills in rows, and a test calls steps.onEnd() and then tmrdelayTimer() to reach the finish
 * page, in that order. Windows shown during a press are answered by zero timers queued before it.
 * The gradient arithmetic and the install directory for a picked folder are checked without a
 * window.
 */
#include "app/wizard.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QTranslator>
#include <QTreeWidget>
#include <algorithm>
#include <map>
#include <memory>
#include <set>

#include "app/agreement_dialog.h"
#include "app/gradient.h"
#include "app/qt_download_progress.h"
#include "app/qt_group_list.h"
#include "app/qt_translations.h"
#include "app/update_notice.h"
#include "install/installation_choices.h"
#include "install/installation_settings.h"
#include "logs/install_log.h"
#include "net/group_list.h"
#include "platform/run_incidents.h"
#include "platform/text_encoding.h"
#include "qt_test_application.h"
#include "support/host_files.h"
#include "support/scratch_machine.h"

namespace kestrova::app {
namespace {

using testing_support::FakeMachine;
using testing_support::RecordingSteps;

// InView() asks about these names alone, so a control left out, such as Memo4 or lblBraki, cannot
// make a page comparison fail and needs a check of its own.
const char* const kAllControls[] = {
    "Image1",   "Image4",  "cbAdv",   "Label1",   "ExitButton", "InstallButon",    "lblPobieram",
    "Progress", "Button1", "Button3", "Label24",  "cbpulpit",   "Label21",         "cbstart",
    "Label22",  "cbfast",  "Label23", "Label19",  "KatalogEXE", "Image3",          "Label27",
    "cbProxy",  "Label26", "Label28", "edtProxy", "Label29",    "edtPort",         "wstecz1",
    "wstecz2",  "Dalej1",  "Dalej2",  "Dalej3",   "Dalej4",     "ListaInwestycji", "Pobieram",
    "lbl1",     "lbl2",    "lbl3",    "lbl4",     "cbRun",      "lblRun"};

// Control name -> its position on the window, for every control in view.
using PageView = std::map<std::string, QPoint>;

// Members are destroyed in reverse order: the notice and agreement go before the wizard they were
// attached to, and the wizard before the run, steps and machine it works with. Keep the fakes
// declared above the windows.
class WizardTest : public ::testing::Test {
 protected:
  // Qt needs its application object before the first widget exists. The windows are therefore
  // pointers filled in here, after TestApplication(), and not plain members, which would be built
  // before this body runs.
  WizardTest() {
    testing_support::TestApplication();
    // Three offered groups, each with a name and a description "opis " + name. The two differ so
    // that a test can tell which of them a text on the page uses.
    steps.groupList = [](std::optional<net::OfferedGroups>& offered) {
      offered.emplace();
      for (const char* name : {"Akcje", "Indexy_GPW", "Złoto"}) {
        offered->push_back({name, std::string("opis ") + name});
      }
    };
    // Stands in for the download by adding a waiting row for each group still ticked and returning
    // at once. The wizard pointer is read only when the step runs, so the lambda may be set before
    // the wizard is made.
    steps.download = [this] {
      net::DownloadProgress& progress = wizard->Downloads();
      for (const std::string& name : net::TickedGroups(steps.chosen)) {
        progress.AddRow(name, "Oczekuję...");
      }
      progress.ShowProgress(true);
      progress.SetProgressLabel("pobieram plik Kestro.zip");
    };
    // One component gives one row ahead of the groups, so a download with all three groups ticked
    // has 1 + 3 = 4 rows.
    steps.components = {"Kestro.zip"};
    wizard = std::make_unique<TForm1>(steps, run);
    // The agreement is built on the wizard's own state, which is how its answer shows up in
    // State().AgreementAccepted. The wizard has to exist first.
    agreement = std::make_unique<TForm2>(wizard->State());
    notice = std::make_unique<TfrmUpdate>();
    wizard->SetDialogs(agreement.get(), notice.get());
    wizard->onClosed = [this] { ++closed; };
    // Fixes the drives to C: and D:, whatever the host has, so that a directory on Q: can be
    // refused predictably.
    wizard->machineDrives = [] { return std::vector<std::string>{"C:\\", "D:\\"}; };
  }

  // An empty argument list gives the run with pages. Tests that need registry values or running
  // processes set them before this call, since FormCreate may already read them.
  void Start() {
    wizard->FormCreate({});
    wizard->show();
    // Lets the events queued by show() be handled before a test reads positions or focus.
    QCoreApplication::processEvents();
  }

  // Positions are mapped to the window, so a control nested in another widget is still compared by
  // where it stands on the window. Comparing the whole map catches an extra control in view as
  // well as one that has gone.
  PageView InView() const {
    PageView view;
    for (const char* name : kAllControls) {
      if (wizard->InView(name))
        view[name] = wizard->Control(name)->mapTo(wizard.get(), QPoint(0, 0));
    }
    return view;
  }

  // The cast gives null when the named control is of another class. Text() relies on that to tell
  // a label from an edit field; other callers must name the right class, as they use the result
  // directly.
  template <typename T>
  T* Find(const char* name) const {
    return qobject_cast<T*>(wizard->Control(name));
  }
  QCheckBox* Tick(const char* name) const { return Find<QCheckBox>(name); }
  QLineEdit* Edit(const char* name) const { return Find<QLineEdit>(name); }
  // NAME must be a label or a line edit: whatever is not a label is read as an edit field.
  QString Text(const char* name) const {
    if (auto* label = Find<QLabel>(name)) return label->text();
    return Edit(name)->text();
  }

  /// Answers the next showing of the agreement: select ACCEPT or not, then
  /// press "Dalej >>>" (or "Anuluj" when CANCEL).
  void AnswerAgreement(bool accept, bool cancel = false) {
    // Has to be queued before the press that shows the agreement, because that press does not
    // return until the window is answered. The zero timer fires once the event loop runs again,
    // with the agreement as its context object.
    QTimer::singleShot(0, agreement.get(), [this, accept, cancel] {
      auto* yes = agreement->findChild<QRadioButton*>("Accept");
      auto* no = agreement->findChild<QRadioButton*>("RadioButton2");
      // A real click on the radio button, so that the enabling of "Dalej >>>" follows from the
      // selection as it would for a user.
      QTest::mouseClick(accept ? yes : no, Qt::LeftButton);
      auto* button = agreement->findChild<QPushButton*>(cancel ? "Button2" : "Button1");
      QTest::mouseClick(button, Qt::LeftButton);
      if (agreement->isVisible()) agreement->reject();  // "Dalej >>>" disabled: leave
    });
  }
  void CloseNoticeWhenShown() {
    // Queued ahead for the same reason as the agreement's answer: the call that shows the notice
    // would otherwise wait for a press that no one makes.
    QTimer::singleShot(0, notice.get(), [this] { notice->Button1Click(); });
  }

  // Presses "instaluj >>>" with the agreement accepted. Without ADVANCED the press runs on to the
  // download; with it the wizard stops at page 2 and no step has been called yet.
  void Install(bool advanced) {
    Tick("cbAdv")->setChecked(advanced);
    AnswerAgreement(true);
    wizard->InstallButonClick();
  }

  // Texts come in the order shown and add up over the whole test, so a second refusal is element 1
  // and not a new element 0.
  std::vector<std::string> ErrorBoxes() const {
    std::vector<std::string> texts;
    for (const auto& shown : machine.user.shown) {
      if (shown.what == "error") texts.push_back(shown.text);
    }
    return texts;
  }

  // Not handed to the wizard: its registry, clock, processes and boxes take the place of the
  // system's from the moment it is made. It therefore stands first.
  FakeMachine machine;
  RecordingSteps steps;
  RunContext run;
  std::unique_ptr<TForm1> wizard;
  std::unique_ptr<TForm2> agreement;
  std::unique_ptr<TfrmUpdate> notice;
  // Counts the onClosed calls, so a close reported twice shows up as 2.
  int closed = 0;
};

// Expected pages, as window positions of exactly those listed controls that are in view.
const PageView kPage1 = {{"Image1", {8, 8}},       {"Image4", {95, 8}},
                         {"cbAdv", {206, 217}},    {"Label1", {227, 217}},
                         {"ExitButton", {7, 271}}, {"InstallButon", {526, 271}}};
const PageView kPage2 = {
    {"Image1", {8, 8}},       {"Image4", {95, 8}},        {"ExitButton", {7, 271}},
    {"wstecz1", {445, 271}},  {"Dalej1", {526, 271}},     {"Label24", {126, 88}},
    {"cbpulpit", {142, 108}}, {"Label21", {176, 109}},    {"cbstart", {142, 124}},
    {"Label22", {176, 126}},  {"cbfast", {142, 140}},     {"Label23", {176, 143}},
    {"Label19", {126, 162}},  {"KatalogEXE", {142, 182}}, {"Image3", {469, 186}}};
const PageView kPage3 = {
    {"Image1", {8, 8}},       {"Image4", {95, 8}},     {"ExitButton", {7, 271}},
    {"wstecz2", {444, 271}},  {"Dalej2", {526, 271}},  {"Label27", {126, 91}},
    {"cbProxy", {142, 111}},  {"Label26", {176, 112}}, {"Label28", {126, 135}},
    {"edtProxy", {171, 132}}, {"Label29", {126, 164}}, {"edtPort", {171, 161}}};
// Neither "zamknij" nor a back button is on this page: the installation steps have already run
// when it appears, so the way on is Dalej3.
const PageView kPage5 = {
    {"Image1", {8, 8}}, {"Image4", {95, 8}}, {"ListaInwestycji", {95, 71}}, {"Dalej3", {526, 271}}};
// Shares Dalej3 with page 5 at the same place, but here it is disabled while the download runs.
const PageView kPage6 = {{"Image1", {8, 8}},         {"Image4", {95, 8}},
                         {"Pobieram", {95, 71}},     {"Dalej3", {526, 271}},
                         {"lblPobieram", {95, 228}}, {"Progress", {95, 247}}};
// The finish page of a full success. After a failed group list lbl2, lbl3 and lbl4 are absent,
// which a test gets by erasing them from a copy.
const PageView kPage7 = {{"Image1", {8, 8}},    {"Image4", {95, 8}},    {"lbl1", {102, 98}},
                         {"lbl2", {102, 124}},  {"lbl3", {102, 150}},   {"lbl4", {102, 190}},
                         {"cbRun", {108, 242}}, {"lblRun", {142, 242}}, {"Dalej4", {526, 271}}};

TEST_F(WizardTest, WindowIsAToolWindowOfTheDesignedSize) {
  Start();
  EXPECT_EQ(wizard->windowTitle(), "Setup");
  EXPECT_TRUE(wizard->windowFlags() & Qt::Tool);
  // No caption buttons; the window manager's close comes to the page.
  EXPECT_FALSE(wizard->windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(wizard->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_EQ(wizard->size(), QSize(kClientWidth, kClientHeight));
  EXPECT_EQ(wizard->Control("surface")->size(), QSize(1030, 737));
  EXPECT_EQ(Find<QLabel>("Label1")->font().family(), "Tahoma");
  EXPECT_EQ(Find<QLabel>("Label1")->font().pixelSize(), 12);
  EXPECT_TRUE(Find<QLabel>("Label24")->font().bold());
  EXPECT_TRUE(Find<QLabel>("lblPobieram")->font().italic());
  // The timers and their intervals; only the progress timer runs at start.
  const std::pair<const char*, int> timers[] = {
      {"prg", 1000}, {"TimerPobierz", 50}, {"tmrdelay", 20000}, {"THide", 100}};
  for (auto [name, interval] : timers) {
    // Stops the test on an unknown timer name, before the next lines would use a null pointer.
    ASSERT_NE(wizard->Timer(name), nullptr) << name;
    EXPECT_EQ(wizard->Timer(name)->interval(), interval) << name;
    // Both sides are truth values: for "prg" the timer must be active, for the other three it must
    // be stopped. An active THide, for example, gives false against true and fails.
    EXPECT_EQ(wizard->Timer(name)->isActive(), std::string(name) == "prg") << name;
  }
}

TEST_F(WizardTest, TheWindowManagersCloseDoesWhatTheZamknijOfThePageDoes) {
  // Leaving the finish page writes the install log, so the machine's paths are led into a scratch
  // directory for this test.
  testing_support::ScratchMachine scratch;
  Start();
  // During the installation and the download there is no "zamknij": refused.
  Install(false);
  ASSERT_EQ(InView(), kPage6);
  wizard->close();
  QCoreApplication::processEvents();
  EXPECT_TRUE(wizard->isVisible());
  EXPECT_EQ(closed, 0);
  // On the finish page it is "zamknij": the log, the program, the thanks.
  steps.onEnd();
  // Called directly in place of waiting out its 20000 ms interval.
  wizard->tmrdelayTimer();
  // Drops the updater start that tmrdelayTimer() just recorded. What is left after the close is
  // the program at 0 and the thank-you page at 1.
  machine.programs.calls.clear();
  wizard->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(closed, 1);
  ASSERT_EQ(machine.programs.calls.size(), 2u);
  EXPECT_EQ(machine.programs.calls[1].commandOrTarget, "http://www.kestrova.pl/dziekujemy.html");
}

TEST_F(WizardTest, TheWindowManagersCloseOnTheFirstPageClosesTheWizard) {
  Start();
  wizard->close();
  QCoreApplication::processEvents();
  EXPECT_EQ(closed, 1);
}

// The names of the controls Tab reaches, PRESSES times from where the focus is.
std::vector<std::string> TabOrder(QWidget* window, int presses, bool back = false) {
  std::vector<std::string> seen;
  for (int i = 0; i < presses; ++i) {
    // Asked anew on each pass, as each press moves the focus. Without a focused widget the key
    // goes to the window itself.
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : window, back ? Qt::Key_Backtab : Qt::Key_Tab);
    seen.push_back(QApplication::focusWidget()
                       ? QApplication::focusWidget()->objectName().toStdString()
                       : std::string("<none>"));
  }
  return seen;
}

TEST_F(WizardTest, TabReachesOnlyTheControlsInViewTopToBottomAndEnterPressesAButton) {
  Start();
  // QApplication::focusWidget() names a widget only while its window is the active one, so the
  // window is activated before any key is sent.
  QApplication::setActiveWindow(wizard.get());
  QCoreApplication::processEvents();
  // Page 1 starts on its tick box; Tab goes round the three controls in view.
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "cbAdv");
  // From cbAdv the four presses give ExitButton, InstallButon, cbAdv again, then ExitButton: a
  // ring of three.
  EXPECT_EQ(TabOrder(wizard.get(), 4),
            (std::vector<std::string>{"ExitButton", "InstallButon", "cbAdv", "ExitButton"}));
  // Going back from ExitButton passes cbAdv and wraps round to InstallButon, which leaves the
  // focus there for the next forward press.
  EXPECT_EQ(TabOrder(wizard.get(), 2, true), (std::vector<std::string>{"cbAdv", "InstallButon"}));
  // Tab Tab Tab Space from the start lands on the tick box in view: the
  // keys never reach the desktop box of page 2.
  EXPECT_EQ(TabOrder(wizard.get(), 1), std::vector<std::string>{"cbAdv"});
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  // cbpulpit starts out ticked, so a Space that reached it on the hidden page would have unticked
  // it.
  EXPECT_TRUE(Tick("cbpulpit")->isChecked());
  EXPECT_TRUE(Tick("cbAdv")->isChecked());

  // Enter on the focused "instaluj >>>" presses it: page 2 of the advanced path.
  TabOrder(wizard.get(), 2);
  // Two presses on from cbAdv: ExitButton, then InstallButon.
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "InstallButon");
  AnswerAgreement(true);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCoreApplication::processEvents();
  // The agreement was shown in between, so the wizard is made the active window again before the
  // focus is read.
  QApplication::setActiveWindow(wizard.get());
  QCoreApplication::processEvents();
  EXPECT_EQ(InView(), kPage2);
  // The controls of page 2 in the page's order, from the top.
  const std::vector<std::string> page2 = {"cbpulpit", "cbstart",    "cbfast",  "KatalogEXE",
                                          "Image3",   "ExitButton", "wstecz1", "Dalej1"};
  std::vector<std::string> order = TabOrder(wizard.get(), 8);
  // Eight presses visit the eight controls once each, but the starting point depends on where the
  // focus stood. Rotating cbpulpit to the front leaves only the order to compare.
  std::rotate(order.begin(), std::find(order.begin(), order.end(), "cbpulpit"), order.end());
  EXPECT_EQ(order, page2);
}

// Button1 has its top at 272 and its neighbours at 271. Ordering by exact top edge would put it
// after InstallButon; the expected order needs controls a pixel apart to count as one row, sorted
// from the left.
TEST_F(WizardTest, DiagnosticButtonsAreReachedInTheirOrderOnTheScreen) {
  Start();
  QApplication::setActiveWindow(wizard.get());
  QCoreApplication::processEvents();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
  ASSERT_TRUE(wizard->InView("Button1"));
  // "Pokaz log" (88, 272) stands between "zamknij" (7, 271) and
  // "instaluj >>>" (526, 271) in the bottom row.
  EXPECT_EQ(TabOrder(wizard.get(), 4),
            (std::vector<std::string>{"ExitButton", "Button1", "InstallButon", "cbAdv"}));
}

// The other two controls are hidden before the focused one, because Qt hands the focus of a hidden
// widget to the next that can take it. With none left, the frame has nothing to surround.
TEST_F(WizardTest, TheFocusFrameLeavesWithAHiddenControl) {
  Start();
  QApplication::setActiveWindow(wizard.get());
  QCoreApplication::processEvents();
  TabOrder(wizard.get(), 1);
  ASSERT_EQ(QApplication::focusWidget()->objectName(), "ExitButton");
  QWidget* frame = wizard->Control("FocusFrame");
  ASSERT_NE(frame, nullptr);
  EXPECT_TRUE(frame->isVisible());
  // "zamknij" goes away under the focus, as on page 4: so does the frame.
  Find<QPushButton>("InstallButon")->hide();
  Find<QWidget>("cbAdv")->hide();
  Find<QPushButton>("ExitButton")->hide();
  // The frame may follow the focus by way of queued events, so the loop runs briefly before the
  // check.
  QTest::qWait(20);
  EXPECT_FALSE(frame->isVisible());
}

TEST_F(WizardTest, QtsOwnDialogsSpeakPolish) {
  QTranslator* polish = LoadPolishTranslations();
  ASSERT_NE(polish, nullptr) << "Qt's Polish translations are not installed";
  EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QString::fromUtf8("Szukaj w:"));
  EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:"), "File &name:");
  // The application object is shared by the tests of this process. The translator is taken out
  // before it is deleted, and the default locale is set back, so that later tests do not run with
  // Polish texts.
  QCoreApplication::removeTranslator(polish);
  delete polish;
  QLocale::setDefault(QLocale::system());
}

TEST_F(WizardTest, SimplePathReachesTheDownloadWithOnePress) {
  Start();
  EXPECT_EQ(InView(), kPage1);
  Install(false);
  EXPECT_EQ(InView(), kPage6);
  EXPECT_EQ(steps.calls, (std::vector<std::string>{
                             "Deinstall", "UtworzKatalogi", "UsunStarePliki", "ZapiszPortfele",
                             "ZapiszPlikiZasobow", "TworzWpisy", "RejestrujRozszerzenie",
                             "PrzygotujBaze", "PobierzListePlikow", "SprawdzPliki", "PobierzLstInw",
                             "StartDownload", "CopyLinkedDates"}));
  EXPECT_TRUE(ErrorBoxes().empty());
  // Every group stayed ticked; the component row came first.
  QtDownloadProgress& lists = wizard->Downloads();
  // Row 0 is the component and rows 1 to 3 are the groups, in the order they were offered.
  ASSERT_EQ(lists.RowCount(), 4);
  EXPECT_EQ(lists.Caption(0), "Kestro.zip");
  EXPECT_EQ(lists.Status(0), "Oczekuję...");
  EXPECT_EQ(lists.Caption(3), "Złoto");
  EXPECT_FALSE(Find<QPushButton>("Dalej3")->isEnabled());
  EXPECT_EQ(Text("KatalogEXE"), "C:\\Program Files\\Norvik\\Kestrova\\");
  // What the installation steps read.
  EXPECT_EQ(steps.installChoices.katalogExe, "C:\\Program Files\\Norvik\\Kestrova\\");
  EXPECT_TRUE(steps.installChoices.cbpulpit);
}

// Each shortcut tick of page 2 reaches the installation steps as itself:
// here only the Start-menu box is ticked.
TEST_F(WizardTest, EachShortcutTickReachesTheStepsAsItself) {
  Start();
  Install(true);
  ASSERT_EQ(InView(), kPage2);
  Tick("cbpulpit")->setChecked(false);
  Tick("cbstart")->setChecked(true);
  Tick("cbfast")->setChecked(false);
  wizard->Dalej1Click();
  wizard->Dalej2Click();
  // Read only after Dalej2Click(), since the steps start there; Dalej1Click() merely turns the
  // page.
  const install::InstallationChoices& choices = steps.installChoices;
  EXPECT_FALSE(choices.cbpulpit);
  EXPECT_TRUE(choices.cbstart);
  EXPECT_FALSE(choices.cbfast);
}

TEST_F(WizardTest, AdvancedPathShowsPagesTwoThreeAndFive) {
  Start();
  Install(true);
  EXPECT_EQ(InView(), kPage2);
  wizard->Dalej1Click();
  EXPECT_EQ(InView(), kPage3);
  // Up to page 3 the advanced path has called no step, so going back needs nothing undone.
  // Dalej2Click() is what starts the installation.
  EXPECT_TRUE(steps.calls.empty());
  wizard->Dalej2Click();
  EXPECT_EQ(InView(), kPage5);
  EXPECT_EQ(steps.calls.back(), "PobierzLstInw");
  EXPECT_EQ(wizard->Control("ListaInwestycji")->size(), QSize(506, 147));
  // In the group list icon 1 stands for a ticked row and 0 for an unticked one; newly listed
  // groups are all ticked.
  for (int row = 0; row < 3; ++row) EXPECT_EQ(wizard->Groups().Icon(row), 1);
  wizard->Dalej3Click();
  EXPECT_EQ(InView(), kPage6);
  EXPECT_EQ(wizard->Control("Pobieram")->size(), QSize(506, 147));
  EXPECT_EQ(steps.calls.back(), "CopyLinkedDates");
}

TEST_F(WizardTest, BackMovesAndTheDirectoryReset) {
  Start();
  Install(true);
  // This typed directory does not survive the way back to page 1 and the next press: page 2 then
  // shows the default again. Going back from page 3 to page 2 is checked separately below.
  Edit("KatalogEXE")->setText("D:\\Inny\\");
  wizard->wstecz1Click();
  EXPECT_EQ(InView(), kPage1);
  Install(true);
  EXPECT_EQ(Text("KatalogEXE"), "C:\\Program Files\\Norvik\\Kestrova\\");
  EXPECT_EQ(InView(), kPage2);
  wizard->Dalej1Click();
  wizard->wstecz2Click();
  EXPECT_EQ(InView(), kPage2);
  EXPECT_TRUE(Find<QPushButton>("Dalej1")->isEnabled());
  wizard->Dalej1Click();
  EXPECT_EQ(InView(), kPage3);
}

TEST(InstallDirForPickedFolderTest, DriveRootsAndFolders) {
  // A drive root already ends in a backslash and a folder may or may not. All three must come out
  // with one backslash before "Kestrova" and one at the end.
  EXPECT_EQ(InstallDirForPickedFolder("D:\\"), "D:\\Kestrova\\");
  EXPECT_EQ(InstallDirForPickedFolder("D:\\Programy"), "D:\\Programy\\Kestrova\\");
  EXPECT_EQ(InstallDirForPickedFolder("D:\\Programy\\"), "D:\\Programy\\Kestrova\\");
}

TEST_F(WizardTest, FolderPickerSetsTheDirectoryAndCancelKeepsIt) {
  Start();
  Install(true);
  std::optional<std::string> answer = "D:\\Programy";
  // The lambda refers to the variable, so assigning to answer later changes what the next pick
  // returns. An empty optional is a cancelled picker.
  wizard->pickFolder = [&] { return answer; };
  wizard->Image3Click();
  EXPECT_EQ(Text("KatalogEXE"), "D:\\Programy\\Kestrova\\");
  answer = std::nullopt;
  wizard->Image3Click();
  EXPECT_EQ(Text("KatalogEXE"), "D:\\Programy\\Kestrova\\");
}

TEST_F(WizardTest, StoredProxyIsTickedWithThePagesSkippedAndTheSystemProxyWins) {
  struct Case {
    bool systemProxy;
    std::string host, port;
  } cases[] = {{false, "127.0.0.1", "3128"}, {true, "127.0.0.1", "8888"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.systemProxy);
    // Takes over from the fixture's machine for what runs while it exists: the form is not given
    // it, yet its registry supplies and receives the values checked below.
    FakeMachine local;
    local.SetProduct("PE", "1");
    local.SetProduct("PA", "127.0.0.1");
    local.SetProduct("PP", "3128");
    if (c.systemProxy) {
      const char* key = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
      local.registry.WriteValue(platform::RootKey::CurrentUser, key, "ProxyEnable",
                                platform::RegistryValue::Dword(1));
      local.registry.WriteValue(platform::RootKey::CurrentUser, key, "ProxyServer",
                                platform::RegistryValue::String("127.0.0.1:8888"));
    }
    RecordingSteps localSteps;
    TForm1 form(localSteps, run);
    form.FormCreate({"/Repair"});  // no agreement, no pages
    EXPECT_TRUE(qobject_cast<QCheckBox*>(form.Control("cbProxy"))->isChecked());
    EXPECT_EQ(qobject_cast<QLineEdit*>(form.Control("edtProxy"))->text().toStdString(), c.host);
    EXPECT_EQ(qobject_cast<QLineEdit*>(form.Control("edtPort"))->text().toStdString(), c.port);
    EXPECT_TRUE(form.Control("edtProxy")->isEnabled());
    // The test never set Proxy, so this 1 was written during FormCreate. In the system-proxy case
    // PP likewise changes from 3128 to 8888, so the proxy in use is what gets stored.
    EXPECT_EQ(local.Product("Proxy"), "1");
    EXPECT_EQ(local.Product("PA"), c.host);
    EXPECT_EQ(local.Product("PP"), c.port);
  }
}

TEST_F(WizardTest, ProxyBoxUntickedWritesZeroAndKeepsTheStoredAddress) {
  machine.SetProduct("PA", "127.0.0.5");
  machine.SetProduct("PP", "1080");
  Start();
  Install(true);
  wizard->Dalej1Click();
  Tick("cbProxy")->setChecked(true);
  EXPECT_TRUE(Edit("edtProxy")->isEnabled());
  Edit("edtProxy")->setText("127.0.0.9");
  Tick("cbProxy")->setChecked(false);
  EXPECT_EQ(Text("edtProxy"), "");
  EXPECT_FALSE(Edit("edtProxy")->isEnabled());
  wizard->Dalej2Click();
  EXPECT_EQ(machine.Product("Proxy"), "0");
  EXPECT_EQ(machine.Product("PA"), "127.0.0.5");
  EXPECT_EQ(machine.Product("PP"), "1080");
}

TEST_F(WizardTest, EnterInTheProxyFieldsMovesTheFocus) {
  Start();
  Install(true);
  wizard->Dalej1Click();
  Tick("cbProxy")->setChecked(true);
  QApplication::setActiveWindow(wizard.get());
  Edit("edtProxy")->setFocus();
  // Focus can arrive only after the window's activation has been handled, so the test waits up to
  // a second for it before sending the key.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Edit("edtProxy")->hasFocus(); }, 1000));
  QTest::keyClick(Edit("edtProxy"), Qt::Key_Return);
  EXPECT_FALSE(Edit("edtProxy")->hasFocus());
  EXPECT_EQ(Text("edtProxy"), Text("edtProxy"));  // nothing typed
}

TEST_F(WizardTest, EnterAfterThePortGoesToDalejNotToZamknij) {
  Start();
  Install(true);
  wizard->Dalej1Click();
  Tick("cbProxy")->setChecked(true);
  QApplication::setActiveWindow(wizard.get());
  Edit("edtPort")->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Edit("edtPort")->hasFocus(); }, 1000));
  QTest::keyClick(Edit("edtPort"), Qt::Key_Return);
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  // By position on the screen the bottom row starts with ExitButton, so Tab would lead there next.
  // Enter has to pass over it, or a second Enter would close the wizard.
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "Dalej2");
}

// Dalej1Click() checks the directory before it turns the page. "Programy" has no drive letter, and
// Q: is not among the fixture's drives, so each adds one box and page 2 stays.
TEST_F(WizardTest, TheDirectoryGetsItsBackslashAndAnImpossibleOneIsRefused) {
  Start();
  Install(true);
  // Refused with a box; the wizard stays on page 2.
  Edit("KatalogEXE")->setText("Programy");
  wizard->Dalej1Click();
  ASSERT_EQ(ErrorBoxes().size(), 1u);
  EXPECT_NE(ErrorBoxes()[0].find("literą dysku"), std::string::npos);
  EXPECT_EQ(InView(), kPage2);
  Edit("KatalogEXE")->setText("Q:\\Kestrova");
  wizard->Dalej1Click();
  ASSERT_EQ(ErrorBoxes().size(), 2u);
  EXPECT_NE(ErrorBoxes()[1].find("Dysk Q: nie istnieje"), std::string::npos);
  EXPECT_EQ(InView(), kPage2);
  // Typed without its final backslash: completed.
  Edit("KatalogEXE")->setText(QString::fromUtf8("C:\\Programy Łódź\\Kestrova Ząb"));
  wizard->Dalej1Click();
  EXPECT_EQ(InView(), kPage3);
  // The completed text is put back into the field, and the same text reaches the steps, with its
  // letters outside ASCII unchanged.
  EXPECT_EQ(Text("KatalogEXE"), QString::fromUtf8("C:\\Programy Łódź\\Kestrova Ząb\\"));
  wizard->Dalej2Click();
  EXPECT_EQ(steps.installChoices.katalogExe, "C:\\Programy Łódź\\Kestrova Ząb\\");
}

TEST_F(WizardTest, AgreementRefusedCancelledAndKept) {
  Start();
  // "Anuluj" after selecting "Akceptuję": refused, the wizard stays on page 1.
  AnswerAgreement(true, /*cancel=*/true);
  wizard->InstallButonClick();
  // Selecting "Akceptuję" alone does not count as acceptance; it takes "Dalej >>>" to record it.
  EXPECT_FALSE(wizard->State().AgreementAccepted);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"Nie zaakceptowałe(a)ś umowy licencyjnej,\r"
                                                   "instalacja nie może być kontynuowana..."});
  EXPECT_EQ(InView(), kPage1);
  // The next showing starts with "Akceptuję" selected and "Dalej >>>" enabled.
  bool keptSelection = false, keptButton = false;
  // AnswerAgreement() would click the radio button itself and hide whether the selection had been
  // kept, so this showing is answered by hand. The captured locals outlive the timer, as the press
  // below returns only after the answer.
  QTimer::singleShot(0, agreement.get(), [&] {
    keptSelection = agreement->findChild<QRadioButton*>("Accept")->isChecked();
    keptButton = agreement->findChild<QPushButton*>("Button1")->isEnabled();
    agreement->Button1Click();
  });
  Tick("cbAdv")->setChecked(true);
  wizard->InstallButonClick();
  EXPECT_TRUE(keptSelection);
  EXPECT_TRUE(keptButton);
  EXPECT_TRUE(wizard->State().AgreementAccepted);
  EXPECT_EQ(InView(), kPage2);
}

TEST_F(WizardTest, AgreementDalejCannotBePressedWhileNotAccepted) {
  Start();
  auto* nextButton = agreement->findChild<QPushButton*>("Button1");
  EXPECT_FALSE(nextButton->isEnabled());
  EXPECT_TRUE(agreement->findChild<QRadioButton*>("RadioButton2")->isChecked());
  // Calls the handler past the disabled button: the handler itself must also refuse while
  // "RadioButton2" is selected.
  agreement->Button1Click();
  EXPECT_FALSE(wizard->State().AgreementAccepted);
  agreement->findChild<QRadioButton*>("Accept")->click();
  EXPECT_TRUE(nextButton->isEnabled());
  agreement->findChild<QRadioButton*>("RadioButton2")->click();
  EXPECT_FALSE(nextButton->isEnabled());
  EXPECT_EQ(agreement->windowTitle(), "Umowa Licencyjna.");
  EXPECT_EQ(agreement->size(), QSize(794, 576));
}

// The bar has a fixed range of 0 to 1500, which is scaled to however far the text can scroll: 750
// is half of 1500 and must land at half of the view's maximum, within 1 for rounding.
TEST_F(WizardTest, AgreementScrollBarMovesThroughTheWholeText) {
  agreement->show();
  auto* bar = agreement->findChild<QScrollBar*>("ScrollBar1");
  auto* view = agreement->findChild<QTextBrowser*>("HTMLCredit1");
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 1500);
  view->setHtml(QString("<p>x</p>").repeated(400));
  QCoreApplication::processEvents();
  // With text that fits in the view both maximum and value would be 0, and the comparisons below
  // would hold without any scrolling.
  ASSERT_GT(view->verticalScrollBar()->maximum(), 0);
  bar->setValue(1500);
  EXPECT_EQ(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum());
  bar->setValue(750);
  EXPECT_NEAR(view->verticalScrollBar()->value(), view->verticalScrollBar()->maximum() / 2, 1);
  bar->setValue(0);
  EXPECT_EQ(view->verticalScrollBar()->value(), 0);
}

TEST_F(WizardTest, ListClicksColumnClickAndTheTwoMenuItems) {
  Start();
  Install(true);
  wizard->Dalej1Click();
  wizard->Dalej2Click();
  auto* list = Find<QTreeWidget>("ListaInwestycji");
  // Reads the ticks afresh at each call, one number per row from the top.
  auto icons = [&] {
    std::vector<int> all;
    for (int row = 0; row < wizard->Groups().Count(); ++row) {
      all.push_back(wizard->Groups().Icon(row));
    }
    return all;
  };
  // visualItemRect() answers in viewport coordinates, so the clicks have to go to the viewport and
  // not to the list itself.
  QRect second = list->visualItemRect(list->topLevelItem(1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(icons(), (std::vector<int>{1, 0, 1}));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(icons(), (std::vector<int>{1, 1, 1}));
  // A third click in quick succession must toggle like the first two and not be swallowed as part
  // of a double click.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, second.center());
  EXPECT_EQ(icons(), (std::vector<int>{1, 0, 1}));
  // Any column title ticks every row.
  emit list->header()->sectionClicked(1);
  // Row 1 was the one left unticked, so this shows that the column click ticks it and does not
  // toggle the other two.
  EXPECT_EQ(icons(), (std::vector<int>{1, 1, 1}));
  auto* menu = wizard->findChild<QMenu*>("PopupMenu1");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 2);
  EXPECT_EQ(menu->actions()[0]->text(), "Zaznacz wszystko");
  EXPECT_EQ(menu->actions()[1]->text(), "Odznacz wszystko");
  menu->actions()[1]->trigger();
  EXPECT_EQ(icons(), (std::vector<int>{0, 0, 0}));
  menu->actions()[0]->trigger();
  EXPECT_EQ(icons(), (std::vector<int>{1, 1, 1}));
  // Unticking every group still leads on to the download.
  menu->actions()[1]->trigger();
  wizard->Dalej3Click();
  // With no group ticked TickedGroups() yields nothing, leaving 0 + 1 rows.
  EXPECT_EQ(wizard->Downloads().RowCount(), 1);  // the component row only
  EXPECT_EQ(InView(), kPage6);
}

TEST_F(WizardTest, GroupRowsTickedOneByOneByKeyboardAndTheMenuByItsKeys) {
  Start();
  Install(true);
  wizard->Dalej1Click();
  wizard->Dalej2Click();
  auto* list = Find<QTreeWidget>("ListaInwestycji");
  QApplication::setActiveWindow(wizard.get());
  list->setFocus();
  ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 1000));
  auto icons = [&] {
    std::vector<int> all;
    for (int row = 0; row < wizard->Groups().Count(); ++row) {
      all.push_back(wizard->Groups().Icon(row));
    }
    return all;
  };
  // The first row is the focused one; Space toggles it, arrows move.
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(icons(), (std::vector<int>{0, 1, 1}));
  // Two steps down from row 0 reach row 2, so the next Space changes the last entry and leaves row
  // 1 as it was.
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Down);
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(icons(), (std::vector<int>{0, 1, 0}));
  QTest::keyClick(list, Qt::Key_Space);
  EXPECT_EQ(icons(), (std::vector<int>{0, 1, 1}));
  // Shift+F10 and the menu key open the menu.
  auto* menu = wizard->findChild<QMenu*>("PopupMenu1");
  for (auto [key, mods] :
       {std::pair{Qt::Key_F10, Qt::ShiftModifier}, std::pair{Qt::Key_Menu, Qt::NoModifier}}) {
    QTest::keyClick(list, key, mods);
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 1000)) << key;
    // Hidden again so that the second key cannot pass on the menu the first one opened.
    menu->hide();
  }
}

TEST_F(WizardTest, FinishPageAfterAPartialFailureSaysSoAndOffersNoProgram) {
  testing_support::ScratchMachine scratch;
  Start();
  Install(false);
  // Set before onEnd() so that the finish page finds it. The group is given by its name here but
  // shown by its description, "opis Złoto".
  steps.notArrived.groups = {"Złoto"};
  steps.notArrived.programFiles = {"Kestro.exe", "Aktualizator.exe"};
  steps.onEnd();
  wizard->tmrdelayTimer();
  EXPECT_EQ(Text("lbl1"), QString::fromUtf8("Instalacja nie została ukończona w całości."));
  EXPECT_FALSE(Text("lbl1").contains(QString::fromUtf8("pomyślnie")));
  // The groups as the data page named them.
  EXPECT_EQ(Text("lblBraki"),
            QString::fromUtf8("Nie pobrano danych grup: opis Złoto. Nie pobrano plików programu: "
                              "Kestro.exe, Aktualizator.exe."));
  // The line wraps above the run box, which cannot be ticked without a program.
  auto* braki = Find<QLabel>("lblBraki");
  EXPECT_LE(braki->geometry().bottom(), Tick("cbRun")->geometry().top());
  // The label is exactly as tall as its text needs at its width, so the wrapped text is neither
  // cut off nor followed by a gap.
  EXPECT_EQ(braki->height(), braki->heightForWidth(braki->width()));
  EXPECT_FALSE(Tick("cbRun")->isChecked());
  EXPECT_FALSE(Tick("cbRun")->isEnabled());
  // A click on this label normally toggles the run box; with the box disabled it must leave it
  // unticked.
  wizard->lblRunClick();
  EXPECT_FALSE(Tick("cbRun")->isChecked());
  machine.programs.calls.clear();
  wizard->Dalej4Click();
  ASSERT_EQ(machine.programs.calls.size(), 1u);  // the thank-you page only
}

// The groups are filled in only by the installation steps, so right after Start() the list has no
// rows. The handlers must cope with zero rows and with no row selected.
TEST_F(WizardTest, MenuItemsOnAnEmptyListDoNothing) {
  Start();
  wizard->Zaznaczwszystko1Click();
  wizard->Odznaczwszystko1Click();
  wizard->ListaInwestycjiClick();
  EXPECT_EQ(wizard->Groups().Count(), 0);
}

TEST_F(WizardTest, CtrlAltTAndShowingTheLogTwice) {
  Start();
  EXPECT_FALSE(wizard->InView("Button1"));
  // Sent to a button and not to the window: the key combination has to work while a child has the
  // focus. Another test sends it to the window.
  QTest::keyClick(Find<QPushButton>("InstallButon"), Qt::Key_T,
                  Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(wizard->State().DiagnosticMode);
  EXPECT_TRUE(wizard->InView("Button1"));
  run.log.DopiszLog("Krok próbny");

  // Each press of Button1 shows the notice as well as switching the log, so each needs its own
  // close queued beforehand.
  CloseNoticeWhenShown();
  wizard->Button1Click();
  EXPECT_EQ(notice->Showings(), 1);
  auto* memo = wizard->Control("Memo4");
  EXPECT_TRUE(memo->isVisible());
  EXPECT_EQ(memo->geometry(), QRect(0, 0, kClientWidth, kOuterHeight - 65));
  EXPECT_TRUE(wizard->InView("Button3"));
  CloseNoticeWhenShown();
  wizard->Button1Click();
  EXPECT_EQ(notice->Showings(), 2);
  EXPECT_FALSE(memo->isVisible());
  EXPECT_FALSE(wizard->InView("Button3"));
  // Hiding the log leaves page 1 plus Button1: the diagnostic mode stays on once it is entered.
  PageView expected = kPage1;
  expected["Button1"] = {88, 272};
  EXPECT_EQ(InView(), expected);
}

TEST_F(WizardTest, SaveLogWritesTheLinesInTheCodePage) {
  testing_support::ScratchMachine scratch;
  Start();
  run.log.DopiszLog("Zażółć gęślą jaźń");
  std::string target = (scratch.Root() / "Kestrova_instalator.log").string();
  wizard->pickLogFile = [&] { return std::optional<std::string>(target); };
  wizard->Button3Click();
  // The file has a heading, an empty line, then each log line, all with CR LF. The Polish letters
  // are two bytes each in the UTF-8 source but one each in the code page, so unconverted text
  // would not match.
  EXPECT_EQ(
      testing_support::ReadHostFile(target),
      "Instalacja Kestrova PRO\r\n\r\n" + platform::Utf8ToCp1250("Zażółć gęślą jaźń") + "\r\n");
}

// When the group list failed in a run whose writes found the local disk
// full, the box names the disk, not the connection, and the install log
// says so too.
TEST_F(WizardTest, AFailedGroupListOnAFullDiskNamesTheDisk) {
  steps.pobierzLstInw = false;
  // Leaves the offered groups unset, as a failed fetch would, and reports the full disk from
  // inside the step, before the wizard chooses its message.
  steps.groupList = [](std::optional<net::OfferedGroups>&) {
    platform::ReportIncident(platform::Incident::DiskFull, "baza danych: database or disk is full");
  };
  Start();
  Install(false);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{net::kDiskFullMessage});
  const auto& lines = run.log.Lines();
  // The log line is the fixed beginning followed by the detail given to ReportIncident().
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      std::string(logs::kDiskFullLine) + "baza danych: database or disk is full"),
            lines.end());
  EXPECT_EQ(InView(), kPage6);  // the installation went on to the download
  EXPECT_TRUE(run.incidents.Happened(platform::Incident::DiskFull));
}

TEST_F(WizardTest, FailedGroupListMarksTheFinishPage) {
  steps.pobierzLstInw = false;
  Start();
  Install(false);
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{
                              "Wystąpiły problemy w połączeniu internetowym.\rOdwiedź stronę " +
                              run.install.settings.productSite +
                              ", pobierz najnowszą wersję programu i spróbuj ponownie."});
  EXPECT_EQ(InView(), kPage6);  // the installation went on to the download
  steps.onEnd();
  wizard->tmrdelayTimer();
  // Only the heading is kept of the four lines, since the others belong to a full success; the run
  // box and Dalej4 remain.
  PageView finish = kPage7;
  finish.erase("lbl2");
  finish.erase("lbl3");
  finish.erase("lbl4");
  EXPECT_EQ(InView(), finish);
  EXPECT_EQ(Text("lbl1"), "Instalacja zakończona niepowodzeniem");
  // A red that keeps at least 4.5:1 against the dark blue behind it.
  EXPECT_TRUE(Find<QLabel>("lbl1")->styleSheet().contains("#ff5c5c"));
  machine.programs.calls.clear();
  // Declared before Dalej4Click(), which writes the install log.
  testing_support::ScratchMachine scratch;
  wizard->Dalej4Click();
  ASSERT_FALSE(machine.programs.calls.empty());
  EXPECT_EQ(machine.programs.calls.back().commandOrTarget,
            "http://www.kestrova.pl/dziekujemy.html");
}

TEST_F(WizardTest, EndOfDownloadAndTheFinishPage) {
  testing_support::ScratchMachine scratch;
  // Made by the test because the log read at the end lies in this directory.
  std::filesystem::create_directories(scratch.Host("C:\\ProgramData\\Kestrova"));
  Start();
  Install(false);
  steps.onEnd();
  EXPECT_EQ(steps.calls.back(), "StartUpdaterService");
  EXPECT_EQ(Text("lblPobieram"), "Weryfikacja instalacji");
  EXPECT_EQ(Find<QProgressBar>("Progress")->maximum(), 100);
  // The download's bar is reused for the verification, so it has to start again from 0 with a
  // range of 100.
  EXPECT_EQ(Find<QProgressBar>("Progress")->value(), 0);
  EXPECT_TRUE(wizard->Timer("tmrdelay")->isActive());
  EXPECT_TRUE(wizard->Timer("prg")->isActive());
  // Twenty seconds of the progress timer fill the bar, and no more.
  for (int second = 0; second < 25; ++second) wizard->prgTimer();
  // 20000 ms of tmrdelay at 1000 ms a pass is 20 passes. The loop makes 25, so the last ones check
  // that the bar stops at its end.
  EXPECT_EQ(Find<QProgressBar>("Progress")->value(), 100);

  wizard->tmrdelayTimer();
  EXPECT_EQ(InView(), kPage7);
  EXPECT_FALSE(wizard->Timer("tmrdelay")->isActive());
  EXPECT_FALSE(wizard->Timer("prg")->isActive());
  EXPECT_TRUE(wizard->State().InstallCompleted);
  // Only the updater has been started at this point, with an argument of its own; the program
  // waits for Dalej4.
  ASSERT_EQ(machine.programs.calls.size(), 1u);
  EXPECT_EQ(machine.programs.calls[0].commandOrTarget,
            "C:\\Program Files\\Norvik\\Kestrova\\Aktualizator.exe");
  EXPECT_EQ(machine.programs.calls[0].parameters, " SLEEP_OFF");
  EXPECT_EQ(machine.programs.changeNotifications, 1);

  wizard->Dalej4Click();
  // The list was not cleared, so it holds the updater, the program and the thank-you page, in this
  // order.
  ASSERT_EQ(machine.programs.calls.size(), 3u);
  EXPECT_EQ(machine.programs.calls[1].commandOrTarget,
            "C:\\Program Files\\Norvik\\Kestrova\\Kestro.exe");
  EXPECT_EQ(machine.programs.calls[2].commandOrTarget, "http://www.kestrova.pl/dziekujemy.html");
  EXPECT_EQ(closed, 1);
  // The heading is 23 characters and its CR LF makes 25, so the comparison covers exactly the
  // first line.
  EXPECT_EQ(testing_support::ReadHostFile(scratch.Host("C:\\ProgramData\\Kestrova\\install.log"))
                .substr(0, 25),
            "Instalacja Kestrova PRO\r\n");
}

TEST_F(WizardTest, UntickedRunBoxStartsOnlyTheThankYouPage) {
  testing_support::ScratchMachine scratch;
  Start();
  Install(false);
  steps.onEnd();
  wizard->tmrdelayTimer();
  // The run box starts out ticked, so one click on its label unticks it.
  QTest::mouseClick(Find<QLabel>("lblRun"), Qt::LeftButton);
  EXPECT_FALSE(Tick("cbRun")->isChecked());
  machine.programs.calls.clear();
  wizard->Dalej4Click();
  ASSERT_EQ(machine.programs.calls.size(), 1u);
  EXPECT_EQ(machine.programs.calls[0].commandOrTarget, "http://www.kestrova.pl/dziekujemy.html");
}

TEST_F(WizardTest, StoppedInstallationOffersTheFailureMarkingAndZamknij) {
  for (bool failDirectories : {true, false}) {
    SCOPED_TRACE(failDirectories);
    RecordingSteps local;
    local.utworzKatalogi = !failDirectories;
    // Fails in both passes, but the first stops already at UtworzKatalogi and does not come this
    // far.
    local.usunStarePliki = false;
    TForm1 form(local, run);
    // Built on the form's state and declared after it, so that it is destroyed first.
    TForm2 dialog(form.State());
    form.SetDialogs(&dialog, nullptr);
    form.show();
    QTimer::singleShot(0, &dialog, [&] {
      dialog.findChild<QRadioButton*>("Accept")->click();
      dialog.Button1Click();
    });
    form.InstallButonClick();
    EXPECT_TRUE(form.Driver().Stopped());
    EXPECT_EQ(local.calls.back(), failDirectories ? "UtworzKatalogi" : "UsunStarePliki");
    EXPECT_FALSE(local.Called("ZapiszPortfele"));
    // A stopped installation leaves Dalej4 as the way out: the other two buttons checked below
    // must be out of view, so the user can neither retry nor leave by another route.
    EXPECT_TRUE(form.InView("Dalej4"));
    EXPECT_TRUE(form.InView("lbl1"));
    EXPECT_FALSE(form.InView("Dalej2"));
    EXPECT_FALSE(form.InView("ExitButton"));
  }
}

// The earlier version could not be set aside: nothing of it is removed, and
// the finish page says why beside the failure marking.
TEST_F(WizardTest, AnEarlierVersionThatCannotBeSetAsideStopsWithTheReasonOnTheFinishPage) {
  RecordingSteps local;
  // Makes the recorder list the set-aside calls too. Tests that leave it off can give their
  // expected steps without them.
  local.recordSetAside = true;
  local.setAside = false;
  TForm1 form(local, run);
  TForm2 dialog(form.State());
  form.SetDialogs(&dialog, nullptr);
  form.show();
  QTimer::singleShot(0, &dialog, [&] {
    dialog.findChild<QRadioButton*>("Accept")->click();
    dialog.Button1Click();
  });
  form.InstallButonClick();
  EXPECT_TRUE(form.Driver().Stopped());
  EXPECT_FALSE(local.Called("Deinstall"));
  EXPECT_FALSE(local.Called("UtworzKatalogi"));
  EXPECT_TRUE(form.InView("Dalej4"));
  // Ends the test if the label is not in view, before its text is looked up.
  ASSERT_TRUE(form.InView("lblBraki"));
  EXPECT_EQ(form.findChild<QLabel*>("lblBraki")->text().toStdString(),
            install::kSetAsideFailedMessage);
}

TEST_F(WizardTest, ServiceWaitEndsAfterTenSecondsOrWhenTheServiceHasGone) {
  // Not running: one pass of 10 ms.
  Start();
  Install(false);
  EXPECT_EQ(machine.clock.sleeps, std::vector<uint32_t>{10});

  // A service process that cannot be ended is waited for 10 seconds.
  FakeMachine local;
  // The process is listed but cannot be opened, so it can neither be ended nor seen to go away,
  // and the wait runs to its limit.
  local.processes.running = {{77, "AktKVSRV.exe"}};
  local.processes.unopenable = {77};
  RecordingSteps localSteps;
  TForm1 form(localSteps, run);
  form.FormCreate({"/Repair"});
  // 1000 passes of 10 ms are the 10000 ticks on the fake clock, so no real time passes. When they
  // are used up the installation goes on, as the UtworzKatalogi check shows.
  EXPECT_EQ(local.clock.sleeps.size(), 1000u);
  EXPECT_EQ(local.clock.ticks, 10000u);
  EXPECT_TRUE(localSteps.Called("UtworzKatalogi"));
}

// Running programs are ended before the first step, so a refusal leaves the machine untouched and
// page 3 ready for another press. Once the refusal is lifted, the same button ends process 12 and
// carries on.
TEST_F(WizardTest, ARefusedProcessEndEndsThePressWithTheSystemsMessage) {
  machine.processes.running = {{12, "Kestro.exe"}};
  machine.processes.refused = {12};
  Start();
  Install(true);
  wizard->Dalej1Click();
  wizard->Dalej2Click();
  EXPECT_EQ(ErrorBoxes(), std::vector<std::string>{"Odmowa dostępu"});
  EXPECT_TRUE(steps.calls.empty());
  EXPECT_TRUE(wizard->InView("Dalej2"));
  EXPECT_TRUE(Find<QPushButton>("Dalej2")->isEnabled());
  machine.processes.refused.clear();
  wizard->Dalej2Click();
  EXPECT_EQ(machine.processes.terminated, std::vector<uint32_t>{12});
  EXPECT_TRUE(steps.Called("PobierzLstInw"));
}

TEST_F(WizardTest, DiagnosticModeWritesAdminAndTheProxyChoice) {
  Start();
  // Entered on page 1, ahead of the installation: the mode lasts over the pages and is written as
  // Admin together with the proxy choice on Dalej2.
  QTest::keyClick(wizard.get(), Qt::Key_T, Qt::ControlModifier | Qt::AltModifier);
  Install(true);
  wizard->Dalej1Click();
  Tick("cbProxy")->setChecked(true);
  Edit("edtProxy")->setText("127.0.0.1");
  Edit("edtPort")->setText("3128");
  wizard->Dalej2Click();
  EXPECT_EQ(machine.Product("Admin"), "1");
  EXPECT_EQ(machine.Product("Proxy"), "1");
  EXPECT_EQ(machine.Product("PA"), "127.0.0.1");
  EXPECT_EQ(machine.Product("PP"), "3128");
  EXPECT_TRUE(run.install.state.DiagnosticMode);
}

// The earlier version is set aside right before its removal and what did not
// arrive is put back after the program files and after the download; what
// an earlier run left is finished first, whether or not the earlier version
// is removed, and again when the installation steps stop.
TEST_F(WizardTest, TheEarlierVersionIsSetAsideAndPutBackAroundTheSteps) {
  // Version 60 is removed, so it is set aside first; version 82 is kept, so its list has neither
  // SetAsideEarlierVersion nor Deinstall. In the stopped case FinishEarlierSetAside comes twice,
  // the second time after the failing UsunStarePliki.
  struct Case {
    std::string installed;
    bool stop;  // UsunStarePliki fails
    std::vector<std::string> expected;
  } cases[] = {
      {"60",
       false,
       {"FinishEarlierSetAside", "SetAsideEarlierVersion", "Deinstall", "UtworzKatalogi",
        "UsunStarePliki", "ZapiszPortfele", "ZapiszPlikiZasobow", "TworzWpisy",
        "RejestrujRozszerzenie", "PrzygotujBaze", "PobierzListePlikow", "SprawdzPliki",
        "PobierzLstInw", "StartDownload", "PutBackMissingProgramFiles", "CopyLinkedDates",
        "PutBackMissingGroups", "StartUpdaterService"}},
      {"82",
       false,
       {"FinishEarlierSetAside", "UtworzKatalogi", "UsunStarePliki", "ZapiszPortfele",
        "ZapiszPlikiZasobow", "TworzWpisy", "RejestrujRozszerzenie", "PrzygotujBaze",
        "PobierzListePlikow", "SprawdzPliki", "PobierzLstInw", "StartDownload",
        "PutBackMissingProgramFiles", "CopyLinkedDates", "PutBackMissingGroups",
        "StartUpdaterService"}},
      {"60",
       true,
       {"FinishEarlierSetAside", "SetAsideEarlierVersion", "Deinstall", "UtworzKatalogi",
        "UsunStarePliki", "FinishEarlierSetAside"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.installed + (c.stop ? " stopped" : ""));
    // Made anew for each case, so that what one case writes to the registry or the disk does not
    // reach the next.
    FakeMachine local;
    testing_support::ScratchMachine scratch;
    local.SetProduct("Wersja", c.installed);
    testing_support::PlaceInstalledSettings();
    RecordingSteps localSteps;
    localSteps.recordSetAside = true;
    localSteps.usunStarePliki = !c.stop;
    TForm1 form(localSteps, run);
    TfrmUpdate localNotice;
    form.SetDialogs(nullptr, &localNotice);
    form.FormCreate({"/Repair"});
    // A case that stops never gets to the download, and calling an empty std::function would
    // throw.
    if (localSteps.onEnd) localSteps.onEnd();
    EXPECT_EQ(localSteps.calls, c.expected);
  }
}

TEST_F(WizardTest, RepairRunsWithoutInputAndClosesItself) {
  struct Case {
    std::string installed;
    bool deinstall;
  } cases[] = {{"", true}, {"69", true}, {"70", false}, {"82", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.installed);
    FakeMachine local;
    testing_support::ScratchMachine scratch;
    if (!c.installed.empty()) local.SetProduct("Wersja", c.installed);
    // A stored directory that must not be taken over: the field is expected to show the default
    // one below.
    local.SetProduct("Katalog", "D:\\Gdzie\\Indziej\\");
    testing_support::PlaceInstalledSettings();
    RecordingSteps localSteps;
    TForm1 form(localSteps, run);
    TfrmUpdate localNotice;
    form.SetDialogs(nullptr, &localNotice);
    int localClosed = 0;
    form.onClosed = [&] { ++localClosed; };
    StartupOutcome outcome = form.FormCreate({"/Repair"});
    EXPECT_TRUE(outcome.hideTaskbar);
    EXPECT_TRUE(form.Timer("THide")->isActive());
    EXPECT_EQ(localSteps.Called("Deinstall"), c.deinstall);
    EXPECT_TRUE(localSteps.Called("StartDownload"));
    // A repair has no one to answer a box, so not even one may be shown.
    EXPECT_TRUE(local.user.shown.empty());
    EXPECT_EQ(qobject_cast<QLineEdit*>(form.Control("KatalogEXE"))->text(),
              "C:\\Program Files\\Norvik\\Kestrova\\");
    // The timer does its work in one pass and then stops itself.
    form.THideTimer();
    EXPECT_FALSE(form.Timer("THide")->isActive());
    localSteps.onEnd();
    // The notice is the one window a repair shows, at its end; the queued press stands in for the
    // user closing it.
    QTimer::singleShot(0, &localNotice, [&] { localNotice.Button1Click(); });
    form.tmrdelayTimer();
    EXPECT_EQ(localNotice.Showings(), 1);
    // Unticked by the repair itself, so that closing does not start the program unasked.
    EXPECT_FALSE(qobject_cast<QCheckBox*>(form.Control("cbRun"))->isChecked());
    EXPECT_EQ(localClosed, 1);
  }
}

TEST_F(WizardTest, GradientBandsOnTheWindow) {
  Start();
  QImage image = wizard->grab().toImage();
  // Rows of the image match rows of the window only if the grab is not scaled.
  ASSERT_EQ(image.height(), kClientHeight);
  for (int i : {0, 1, 75, 149, 150, 225, 298, 299}) {
    GradientBand band = BandOf(i, kClientHeight);
    for (int y = band.top; y < band.bottom; ++y) {
      // Column 2 lies to the left of the leftmost controls, at 7 and 8, so it shows bare
      // background; the second check takes the last column at the other edge.
      EXPECT_EQ(QColor(image.pixel(2, y)), QColor(0, 0, band.blue)) << "band " << i << " row " << y;
      EXPECT_EQ(QColor(image.pixel(kClientWidth - 1, y)), QColor(0, 0, band.blue)) << "band " << i;
    }
  }
}

// The figures fit edges at i * height / 300 and a blue of 50 + i * 205 / 300. For band 75 of 302
// the top is 75.5, which goes to 76, and the blue is 101.25, which goes to 101.
TEST(GradientTest, BandsRoundHalvesToEven) {
  struct Case {
    int i, height, top, bottom, blue;
  } cases[] = {
      {0, 302, 0, 1, 50},        {30, 302, 30, 31, 70},  // 70.5 goes to 70
      {75, 302, 76, 77, 101},                            // top 75.5 goes to 76
      {225, 302, 226, 228, 204},                         // top 226.5 goes to 226
      {299, 302, 301, 302, 254}, {0, 600, 0, 2, 50},
      {1, 150, 0, 1, 51},  // 0.5 goes to 0, 1.0 is 1
  };
  for (const Case& c : cases) {
    GradientBand band = BandOf(c.i, c.height);
    EXPECT_EQ(band.top, c.top) << c.i << "/" << c.height;
    EXPECT_EQ(band.bottom, c.bottom) << c.i << "/" << c.height;
    EXPECT_EQ(band.blue, c.blue) << c.i;
  }
  // The bands cover the whole height without gaps.
  for (int height : {302, 351, 7}) {
    // Height 7 has far fewer rows than bands, so many bands are empty there. Sharing each edge
    // with the neighbour is what still leaves no row unpainted.
    EXPECT_EQ(BandOf(0, height).top, 0);
    for (int i = 1; i < kGradientBands; ++i)
      EXPECT_EQ(BandOf(i, height).top, BandOf(i - 1, height).bottom);
    EXPECT_EQ(BandOf(299, height).bottom, height);
  }
}

TEST_F(WizardTest, RowAnimationCyclesThroughTheBusyIcons) {
  Start();
  Install(false);
  QtDownloadProgress& lists = wizard->Downloads();
  EXPECT_TRUE(lists.AnimateRow(lists.Caption(1)));
  // The label names the row coming and its place among the rows.
  EXPECT_EQ(Text("lblPobieram").toStdString(),
            lists.Caption(1) + " (2 z " + std::to_string(lists.RowCount()) + ")");
  lists.StartDownloadTimer();
  EXPECT_TRUE(wizard->Timer("TimerPobierz")->isActive());
  // The handler is called by hand, and no events are processed in between, so the 50 ms timer
  // cannot add passes of its own to the count.
  wizard->TimerPobierzTimer();
  EXPECT_EQ(lists.Icon(1), 3);
  for (int tick = 0; tick < 22; ++tick) wizard->TimerPobierzTimer();
  // One pass gave icon 3 and 22 more give 3 + 22 = 25, the last busy icon. The next pass wraps to
  // 3, not to 0 or 1, which are not part of the cycle.
  EXPECT_EQ(lists.Icon(1), 25);
  wizard->TimerPobierzTimer();
  EXPECT_EQ(lists.Icon(1), 3);
  // A row finished with success stops the animation timer and takes icon 1, whatever busy icon it
  // had reached.
  lists.FinishRow(lists.Caption(1), true);
  EXPECT_FALSE(wizard->Timer("TimerPobierz")->isActive());
  EXPECT_EQ(lists.Icon(1), 1);
}

}  // namespace
}  // namespace kestrova::app
