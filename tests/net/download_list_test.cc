// The download list as data and the progress sink kept in memory: rows found
// by caption (ignoring case, Polish letters too), finished, animated; the
// user's ticks read as the ticked names.
#include "net/download_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/download_progress.h"
#include "net/group_choices.h"

namespace kestrova::net {
namespace {

TEST(DownloadListTest, RowsAreFoundByCaptionIgnoringCaseAndFinishedByTheExactOne) {
  MemoryDownloadProgress progress;
  progress.AddRow("Kestro.zip", "Oczekuję...");
  progress.AddRow("Złoto", "Oczekuję...");
  struct Case {
    const char* name;
    int caseless;  // ZnajdzWiersz
    int exact;     // the row OznaczZakonczone finishes
  };
  for (const Case& c : std::vector<Case>{{"Kestro.zip", 0, 0},
                                         {"KESTRO.ZIP", 0, -1},
                                         {"ZŁOTO", 1, -1},
                                         {"Złoto", 1, 1},
                                         {"Srebro", -1, -1}}) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ZnajdzWiersz(progress, c.name), c.caseless);
    EXPECT_EQ(RowCaptioned(progress, c.name), c.exact);
  }

  EXPECT_TRUE(progress.AnimateRow("złoto"));
  EXPECT_EQ(progress.animatedRow, 1);
  progress.SetRowStatus("ZŁOTO", "Pobieram...");
  progress.StartDownloadTimer();
  EXPECT_EQ(progress.rows[1].status, "Pobieram...");
  EXPECT_TRUE(progress.timerRunning);
  progress.FinishRow("Złoto", false);
  EXPECT_FALSE(progress.timerRunning);
  EXPECT_EQ(progress.rows[1].icon, kIconFailed);
  EXPECT_EQ(progress.rows[1].status, "Zakończono");
  EXPECT_EQ(progress.scrolledTo, 1);

  // A caption the list does not hold: no row is animated, nothing changes.
  EXPECT_FALSE(progress.AnimateRow("Srebro"));
  EXPECT_EQ(progress.animatedRow, -1);
  const int changes = progress.Changes();
  progress.SetRowStatus("Srebro", "Pobieram...");
  progress.FinishRow("Srebro", true);
  EXPECT_EQ(progress.Changes(), changes);
}

TEST(DownloadListTest, TheAnimationCyclesThroughTheBusyIcons) {
  DownloadList list;
  list.rows = {{"Akcje", "", kIconUnticked}, {"NC", "", kIconDone}};
  TimerPobierzTimer(list);  // no animated row: nothing
  EXPECT_EQ(list.rows[0].icon, kIconUnticked);
  list.animatedRow = 1;
  std::vector<int> icons;
  for (int tick = 0; tick < 25; ++tick) {
    TimerPobierzTimer(list);
    icons.push_back(list.rows[1].icon);
  }
  EXPECT_EQ(icons.front(), kIconBusyFirst);
  EXPECT_EQ(icons[kIconBusyLast - kIconBusyFirst], kIconBusyLast);
  EXPECT_EQ(icons[kIconBusyLast - kIconBusyFirst + 1], kIconBusyFirst);
  EXPECT_EQ(list.rows[0].icon, kIconUnticked);
}

TEST(GroupChoicesTest, TheTickedGroupsKeepTheListsOrder) {
  const GroupChoices choices{{"Złoto", true}, {"Akcje", false}, {"NC", true}};
  EXPECT_EQ(TickedGroups(choices), (std::vector<std::string>{"Złoto", "NC"}));
  EXPECT_TRUE(TickedGroups({}).empty());
}

}  // namespace
}  // namespace kestrova::net
