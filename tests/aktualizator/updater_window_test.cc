// The updater's window and the board behind it: each ticked group with its
// state as the worker's window steps and the outcome lines leave it, the
// last update's time and result, the next update's time.
#include "tools/aktualizator/updater_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>
#include <string>
#include <vector>

#include "net/download_progress.h"
#include "net/group_loop.h"
#include "net/server_contradiction.h"
#include "net/update_rule.h"
#include "tools/aktualizator/group_board.h"

namespace kestrova::aktualizator {
namespace {

// The worker's steps for one group whose archive arrives: status, the
// reply's size, part of it, all of it, the unpacking, the finished row.
void DownloadSteps(GroupBoard& board, const std::string& group, int32_t total, bool finish) {
  // Callers vary only the size and FINISH. With FINISH false the board is left in mid-download,
  // with half the bytes counted, so a test can look at that state.
  board.SetRowStatus(group, "Pobieram...");
  board.SetProgressMax(total);
  board.SetProgressPosition(total / 2);
  if (!finish) return;
  board.SetProgressPosition(total);
  board.SetRowStatus(group, "Dekompresja...");
  board.FinishRow(group, true);
}

// Lines() is read again after each step because the vector held here is a copy that later board
// calls do not touch.
TEST(GroupBoardTest, EachGroupGoesFromWaitingThroughItsDownloadToItsOutcome) {
  GroupBoard board;
  board.Begin({"Akcje", "Fundusze_Inwestycyjne", "Indexy_GPW", "NC"});
  std::vector<GroupLine> lines = board.Lines();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].state, GroupState::Checking);  // the loop starts with the first
  EXPECT_EQ(lines[1].state, GroupState::Waiting);

  // Outcomes are matched to groups by position and passed as the whole list so far. One outcome
  // settles the first group only, so the second can download while the third still waits.
  board.SetOutcomes({net::kOutcomeUnchanged});
  DownloadSteps(board, "Fundusze_Inwestycyjne", 3 * 1024 * 1024, false);
  lines = board.Lines();
  EXPECT_EQ(lines[0].state, GroupState::UpToDate);
  EXPECT_EQ(lines[1].state, GroupState::Downloading);
  // Half of 3 * 1024 * 1024 is 1572864 bytes, which is 1.5 MB in units of 1024 and is written with
  // a decimal comma.
  EXPECT_EQ(StatusText(lines[1]), "pobieram: 1,5 MB z 3,0 MB");
  EXPECT_EQ(lines[2].state, GroupState::Waiting);

  // The version has to grow with changes to the board, since a reader can compare it to learn that
  // there is something new to draw.
  const int version = board.Version();
  DownloadSteps(board, "Fundusze_Inwestycyjne", 3 * 1024 * 1024, true);
  board.SetOutcomes({net::kOutcomeUnchanged, net::kOutcomeFull, net::kOutcomeDatesFailed});
  EXPECT_GT(board.Version(), version);
  lines = board.Lines();
  struct Expected {
    GroupState state;
    const char* text;
  };
  // The rows stand in the order of the names given to Begin, as the loop below pairs them by
  // index. Three outcomes are in, so the fourth group has moved from waiting to checking without a
  // call of its own.
  const Expected expected[] = {{GroupState::UpToDate, "aktualne, bez pobierania"},
                               {GroupState::Done, "pobrane i przebudowane"},
                               {GroupState::Failed, "błąd: CRC Error - Pobieranie DAT"},
                               {GroupState::Checking, "sprawdzam indeks i daty"}};
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].state, expected[i].state) << lines[i].name;
    EXPECT_EQ(StatusText(lines[i]), expected[i].text) << lines[i].name;
  }

  // A new update starts every group waiting again.
  board.Begin({"Akcje"});
  // The new list replaces the four earlier groups and their outcomes instead of adding to them.
  ASSERT_EQ(board.Lines().size(), 1u);
  EXPECT_EQ(board.Lines()[0].state, GroupState::Checking);
}

// A group not fetched again because its server contradicts itself says so.
TEST(GroupBoardTest, AGroupWhoseServerContradictsItselfSaysSo) {
  GroupBoard board;
  board.Begin({"Akcje"});
  board.SetOutcomes({net::kOutcomeInconsistent});
  ASSERT_EQ(board.Lines().size(), 1u);
  EXPECT_EQ(board.Lines()[0].state, GroupState::Inconsistent);
  EXPECT_EQ(StatusText(board.Lines()[0]), "dane serwera niespójne, bez pobierania");
}

TEST(GroupBoardTest, ByteCountsReadAsAPersonReadsThem) {
  EXPECT_EQ(BytesText(850), "850 B");
  // 12698 / 1024 is 12.4004, shown with one decimal; 850 is below 1024 and stays in whole bytes.
  EXPECT_EQ(BytesText(12698), "12,4 kB");
  EXPECT_EQ(BytesText(155LL * 1024 * 1024), "155,0 MB");
}

// Qt needs a QApplication before the first widget is made and allows one per process, so the suite
// makes it once and its tests share it.
class UpdaterWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Qt picks its platform plugin while QApplication is constructed, so this must come first;
    // offscreen lets the tests run without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these must
    // outlast this function.
    static int argc = 1;
    static char name[] = "kv_aktualizator_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) app_ = new QApplication(argc, argv);
  }
  static QApplication* app_;
};
QApplication* UpdaterWindowTest::app_ = nullptr;

TEST_F(UpdaterWindowTest, ListsEveryGroupWithItsStateAndTheLastAndNextUpdate) {
  UpdaterWindow window;
  window.show();
  window.Board().Begin({"Akcje", "Fundusze_Inwestycyjne", "Złoto_i_Surowce"});
  window.ShowBusy();
  window.Board().SetOutcomes({net::kOutcomeFull});
  // Half of 2048 is 1024 bytes, hence "1,0 kB z 2,0 kB" below. The first group already has its
  // outcome and the third has not been reached.
  DownloadSteps(window.Board(), "Fundusze_Inwestycyjne", 2048, false);
  window.Refresh();
  QApplication::processEvents();
  QTreeWidget* list = window.GroupList();
  ASSERT_EQ(list->topLevelItemCount(), 3);
  EXPECT_EQ(list->topLevelItem(2)->text(0).toStdString(), "Złoto_i_Surowce");
  EXPECT_EQ(list->topLevelItem(0)->text(1).toStdString(), "pobrane i przebudowane");
  EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "pobieram: 1,0 kB z 2,0 kB");
  EXPECT_EQ(list->topLevelItem(2)->text(1).toStdString(), "oczekuje");
  // A child widget counts as visible only while its window is shown, so this relies on show()
  // above.
  EXPECT_TRUE(window.BytesBar()->isVisible());

  RoundResult result;
  result.settingsRead = true;
  result.ticked = 3;
  result.groups = {"Akcje", "Fundusze_Inwestycyjne", "Złoto_i_Surowce"};
  result.outcomes = {net::kOutcomeFull, net::kOutcomeUnchanged, net::kOutcomeUnchanged};
  // The board gets the final outcomes before ShowResult, and the test calls no Refresh afterwards,
  // yet the rows must show them.
  window.Board().SetOutcomes(result.outcomes);
  window.ShowResult(result, 3600000);
  QApplication::processEvents();
  EXPECT_EQ(list->topLevelItem(2)->text(1).toStdString(), "aktualne, bez pobierania");
  EXPECT_FALSE(window.BytesBar()->isVisible());
  // Unchanged groups count as updated too: one full and two unchanged give 3 of 3, with the 2
  // named in brackets.
  EXPECT_TRUE(window.LastRoundText().contains(
      QStringLiteral("Zaktualizowano grupy: 3 z 3 (bez zmian: 2).")))
      << window.LastRoundText().toStdString();
  EXPECT_TRUE(window.NextRoundText().startsWith(QStringLiteral("Następna aktualizacja: ")));
  EXPECT_TRUE(window.NextRoundText().contains(QStringLiteral("(za 60 min)")));

  // Nothing at the bottom is cut off, even at the smallest size allowed.
  window.resize(1, 1);
  // The layout settles its sizes while events are processed, so the labels are measured only after
  // this.
  QApplication::processEvents();
  for (QLabel* child : window.findChildren<QLabel*>()) {
    if (!child->isVisible()) continue;
    SCOPED_TRACE(child->text().toStdString());
    EXPECT_TRUE(window.rect().contains(child->geometry()));
    // Wrapped text needs more height as its label narrows, so the height is held against what the
    // text needs at the width it really got.
    EXPECT_GE(child->height(), child->heightForWidth(child->width()));
  }
}

TEST_F(UpdaterWindowTest, TickedGroupsWaitByTheirCaptionsBeforeTheFirstUpdate) {
  UpdaterWindow window;
  window.show();
  EXPECT_EQ(window.LastRoundText(),
            QString::fromUtf8("Ostatnia aktualizacja: jeszcze się nie odbyła"));
  // Each pair is a group's name and its caption. The list shows the caption, while the board calls
  // below go on using the name.
  window.ShowTicked({{"Akcje", "Akcje GPW"}, {"Złoto_i_Surowce", "Złoto, srebro i surowce"}});
  window.ShowWaiting(30000);
  QApplication::processEvents();
  QTreeWidget* list = window.GroupList();
  ASSERT_EQ(list->topLevelItemCount(), 2);
  EXPECT_EQ(list->topLevelItem(1)->text(0), QString::fromUtf8("Złoto, srebro i surowce"));
  EXPECT_EQ(list->topLevelItem(1)->text(1).toStdString(), "oczekuje");
  // The round keeps the captions; the next one under a minute away is told
  // to the second.
  window.Board().Begin({"Akcje", "Złoto_i_Surowce"});
  RoundResult result;
  result.ticked = 2;
  result.groups = {"Akcje", "Złoto_i_Surowce"};
  result.outcomes = {net::kOutcomeFull, net::kOutcomeFull};
  window.Board().SetOutcomes(result.outcomes);
  window.ShowResult(result, 42000);
  QApplication::processEvents();
  // Begin was given names only, so the caption must have been kept from ShowTicked.
  EXPECT_EQ(list->topLevelItem(0)->text(0).toStdString(), "Akcje GPW");
  EXPECT_TRUE(window.NextRoundText().contains(QStringLiteral("(za 42 s)")))
      << window.NextRoundText().toStdString();
}

}  // namespace
}  // namespace kestrova::aktualizator
