// The worker's in-memory list of a group's instruments (AllFunds) and the
// small routines of the group loop, on a real settings.db.
#include "net/index_downloads.h"

#include <gtest/gtest.h>

#include "db/settings_location.h"
#include "db/statements.h"
#include "download_fixture.h"
#include "net/group_loop.h"

namespace kestrova::net {
namespace {

using testing::DownloadFixture;

// Runs a worker's list routines directly on the fixture's settings.db, without a server: the tests
// insert rows through wizardDb_, have the worker load them and inspect AllFunds.
class IndexDownloadsTest : public ::testing::Test, public DownloadFixture {
 protected:
  IndexDownloadsTest() : worker_(WorkerSettings(), main_, nullptr, &wizardDb_) {
    // The worker's connection must be open before the groups are loaded.
    db::OtworzUstawienia(worker_.Db(), std::string(testing::kDataDir), ProgramKey(), nullptr);
    worker_.Wczytaj_Grupy();
  }
  static DownloaderSettings WorkerSettings() {
    DownloaderSettings settings;
    settings.dataDir = testing::kDataDir;
    settings.logFileName = "\\Log\\index.xml";
    return settings;
  }
  // PLK is derived from Lp (1 gives "1001"), so it is never empty here and an empty PLK after a
  // reload shows that the entry was cleared.
  void AddIndexRow(const std::string& grp, int lp, const std::string& g7, const std::string& r9,
                   const std::string& r10) {
    db::WykonajSQL(wizardDb_,
                   "Insert Into Indeks (GRP, Lp, PLK, G7, R9, R10) Values (?1, ?2, ?3, ?4, ?5, ?6)",
                   {grp, static_cast<int64_t>(lp), std::to_string(lp + 1000), g7, r9, r10});
  }
  // Lp -1 marks a dead entry. The result holds copies in list order, so its positions match those
  // of AllFunds only while no dead entry comes before them.
  std::vector<FundEntry> Live() {
    std::vector<FundEntry> live;
    for (const auto& e : worker_.AllFunds()) {
      if (e.Lp != -1) live.push_back(e);
    }
    return live;
  }

  // Being a member of the derived class, the worker is destroyed before the fixture's main_ and
  // wizardDb_, which it was given.
  TPobieracz worker_;
};

TEST_F(IndexDownloadsTest, AGroupIsMatchedLiterallyAndReloadingMarksTheOldEntriesDead) {
  // As SQL LIKE patterns, "A_B" would also match "AxB" and "A%" all three names.
  for (const char* name : {"A_B", "AxB", "A%"}) {
    db::WykonajSQL(wizardDb_, "Insert Into LstGrp (Name) Values (?1)", {std::string(name)});
  }
  // The constructor loaded the groups before these three were inserted.
  worker_.Wczytaj_Grupy();
  ASSERT_EQ(worker_.GroupNames().size(), 3u);
  AddIndexRow("A_B", 1, "", "2020-01-02", "2024-06-28");
  AddIndexRow("AxB", 2, "", "2021-01-04", "2024-06-28");
  AddIndexRow("A%", 3, "", "2022-01-03", "2024-06-28");
  AddIndexRow("A_B", 4, "1", "", "");           // linked: takes 1's dates
  AddIndexRow("A_B", 5, "3", "x", "");          // parent with both, own dates dropped
  AddIndexRow("A_B", 6, "99", "own", "dates");  // no such parent: its own

  Wczytja_Caly_Indeks_GRP(worker_, "A_B");
  std::vector<FundEntry> live = Live();
  // Rows 1, 4, 5 and 6, so live[1] is Lp 4. Row 5's parent, Lp 3, belongs to "A%": dates are taken
  // across groups although that parent isn't listed.
  ASSERT_EQ(live.size(), 4u);
  for (const auto& e : live) {
    EXPECT_EQ(e.GRP, "A_B");
    EXPECT_EQ(e.GrpIdx, 0);
  }
  EXPECT_EQ(live[1].R9 + " " + live[1].R10, "2020-01-02 2024-06-28");
  EXPECT_EQ(live[1].G7, 1);
  EXPECT_EQ(live[2].R9 + " " + live[2].R10, "2022-01-03 2024-06-28");
  EXPECT_EQ(live[3].R9 + " " + live[3].R10, "own dates");
  // Row 4 links to 1 and no row links to 2; 0 must not count as a parent although row 1 has no
  // link.
  EXPECT_TRUE(JestRodzic(worker_.AllFunds(), 1));
  EXPECT_FALSE(JestRodzic(worker_.AllFunds(), 2));
  EXPECT_FALSE(JestRodzic(worker_.AllFunds(), 0));

  // The second load appends four entries after the four old ones, which keep their places but are
  // blanked.
  Wczytja_Caly_Indeks_GRP(worker_, "A_B");
  EXPECT_EQ(worker_.AllFunds().size(), 8u);
  EXPECT_EQ(Live().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(worker_.AllFunds()[i].Lp, -1);
    EXPECT_EQ(worker_.AllFunds()[i].GrpIdx, -1);
    EXPECT_EQ(worker_.AllFunds()[i].PLK, "");
  }
}

// The result is the record's position; an unknown number is appended first.
TEST(GroupLoopRoutines, ZnajdzDaneAddsEachNumberOnce) {
  GroupUpdateState state;
  EXPECT_EQ(ZnajdzDane(state, 300), 0);
  EXPECT_EQ(ZnajdzDane(state, 301), 1);
  EXPECT_EQ(ZnajdzDane(state, 300), 0);
  EXPECT_EQ(state.records.size(), 2u);
  EXPECT_EQ(state.records[1].localLast, 0);
  // Records put in directly are found too, the first of equal numbers first.
  state.records.push_back({302, 0, "a", 0, 0, 0, 0, 0});
  // The two 302s stand at 2 and 3, so the lookup gives 2 and the new 303 lands at 4.
  state.records.push_back({302, 0, "b", 0, 0, 0, 0, 0});
  EXPECT_EQ(ZnajdzDane(state, 302), 2);
  EXPECT_EQ(ZnajdzDane(state, 303), 4);
  EXPECT_EQ(state.records.size(), 5u);
}

// The whole text must be a number: "12a" gives 0, not 12, and a leading space is refused, while
// either sign is accepted.
TEST(GroupLoopRoutines, NumbersThatAreNotNumbersCountAsZero) {
  struct Case {
    const char* text;
    int32_t value;
  } cases[] = {{"12", 12}, {"-3", -3}, {"+7", 7}, {"", 0}, {"12a", 0}, {"a", 0}, {" 1", 0}};
  for (const Case& c : cases) EXPECT_EQ(NumberOrZero(c.text), c.value) << c.text;
}

}  // namespace
}  // namespace kestrova::net
