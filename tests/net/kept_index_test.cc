// The updater's check of a group's Indeks rows against the index just
// received, and the reloading of the group from the rows it compared, on a
// real settings.db.
#include "net/kept_index.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <string_view>
#include <vector>

#include "db/settings_location.h"
#include "db/statements.h"
#include "download_fixture.h"
#include "net/group_download.h"
#include "net/index_downloads.h"
#include "net/index_save.h"
#include "net/reply_rows.h"

namespace kestrova::net {
namespace {

using testing::DownloadFixture;

// One of the cases in the last test spells this name out in its SQL, so a change here has to be
// made there too.
constexpr const char* kGroup = "Złoto_i_Surowce";

// An index row of 30 fields: number, group, name, parent (G7), R1.
std::string IndexLine(int lp, const std::string& name, const std::string& g7) {
  std::vector<std::string> f(kIndexFields);
  f[0] = std::to_string(lp);
  f[1] = kGroup;
  f[2] = std::to_string(lp + 1000);
  f[3] = name;
  f[5] = std::to_string(lp + 1000) + ".txt";
  f[6] = "2020-01-02";
  f[7] = "2024-06-28";
  f[9] = "G2 " + name;
  f[10] = "G3 " + std::to_string(lp);
  f[14] = g7;
  f[20] = "R1 " + name;
  // These texts are deliberately not dates, so a test can tell a row that kept its own values from
  // one that took its parent's.
  f[28] = "own R9 " + std::to_string(lp);
  f[29] = "own R10 " + std::to_string(lp);
  std::string line;
  for (const std::string& field : f) line += field + ";";
  // Every field, the last included, is closed by ";", and a row ends in LF CR, in that order.
  return line + "\n\r";
}

// Makes the reading of a group's stored Indeks rows on the connection DB
// fail (interrupted) in the step after its ROWS-th row, as a damaged page or
// an I/O error would; nothing else is touched.
class StopRowReading {
 public:
  StopRowReading(sqlite3* db, int rows) : db_(db), rows_(rows) {
    sqlite3_trace_v2(db_, SQLITE_TRACE_ROW, &OnRow, this);
    sqlite3_progress_handler(db_, 1, &OnProgress, this);
  }
  ~StopRowReading() {
    sqlite3_trace_v2(db_, 0, nullptr, nullptr);
    sqlite3_progress_handler(db_, 0, nullptr, nullptr);
  }
  StopRowReading(const StopRowReading&) = delete;
  StopRowReading& operator=(const StopRowReading&) = delete;
  bool Stopped() const { return stopped_; }

 private:
  static int OnRow(unsigned, void* self, void* statement, void*) {
    auto& s = *static_cast<StopRowReading*>(self);
    const std::string_view sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
    if (sql.find("From Indeks Where GRP=?1 Order By NRId") != std::string_view::npos &&
        ++s.seen_ == s.rows_) {
      s.stopping_ = true;
    }
    return 0;
  }
  static int OnProgress(void* self) {
    auto& s = *static_cast<StopRowReading*>(self);
    if (!s.stopping_) return 0;
    s.stopping_ = false;
    s.stopped_ = true;
    return 1;
  }
  sqlite3* db_;
  int rows_;
  int seen_ = 0;
  bool stopping_ = false;
  bool stopped_ = false;
};

class KeptIndexTest : public ::testing::Test, public DownloadFixture {
 protected:
  KeptIndexTest() : worker_(WorkerSettings(), main_, nullptr, &wizardDb_) {
    for (const char* name : {kGroup, "Inne"}) {
      db::WykonajSQL(wizardDb_, "Insert Into LstGrp (Name) Values (?1)", {std::string(name)});
    }
    // A parent in another group, with both dates.
    db::WykonajSQL(wizardDb_, "Insert Into Indeks (GRP, Lp, R9, R10) Values ('Inne', 21, ?1, ?2)",
                   {std::string("2019-03-04"), std::string("2024-06-27")});
    db::OtworzUstawienia(worker_.Db(), std::string(testing::kDataDir), ProgramKey(), nullptr);
    worker_.Wczytaj_Grupy();

    // The group's index as received and written, then the summaries of its
    // data.db: its rows are then current.
    ParseIndexReply("naglowek;\n\r" + IndexLine(11, "Złoto Ąę", "") +
                        IndexLine(12, "Złoto linked", "11") + IndexLine(13, "Srebro", "21") +
                        IndexLine(14, "Bez rodzica", "99"),
                    worker_.IndexRows());
    WriteReceivedIndex(worker_, kGroup, ReceivedIndex{true});
    image_.SetEntry(0, {11, 43000, 45000, 123456, 120000, 44999, 3456});
    image_.SetEntry(1, {13, 43100, 45001, 99, 98, 45000, -1});
    ZapiszIndexNew(worker_.Db(), MergeContextOf(worker_), image_, kGroup);
  }
  static DownloaderSettings WorkerSettings() {
    DownloaderSettings settings;
    settings.dataDir = testing::kDataDir;
    settings.logFileName = "\\Log\\kept.xml";
    return settings;
  }
  // The group's instruments in AllFunds after reloading it, from ROWS or read.
  std::vector<FundEntry> Reloaded(const std::vector<IndexFundRow>* rows) {
    worker_.AllFunds().clear();
    Wczytja_Caly_Indeks_GRP(worker_, kGroup, rows);
    return worker_.AllFunds();
  }

  TPobieracz worker_;
  db::ArchiveIndex image_;
};

TEST_F(KeptIndexTest, CurrentRowsReloadTheGroupAsReadingThemDoes) {
  // Reading the rows from the database gives the reference. The second load is handed the rows the
  // check collected, and both must agree field by field, parents' dates included.
  const std::vector<FundEntry> read = Reloaded(nullptr);
  ASSERT_EQ(read.size(), 4u);
  std::vector<IndexFundRow> kept;
  ASSERT_TRUE(IndexRowsCurrent(worker_, kGroup, image_, &kept));
  const std::vector<FundEntry> taken = Reloaded(&kept);
  ASSERT_EQ(taken.size(), read.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    SCOPED_TRACE(read[i].Lp);
    EXPECT_EQ(taken[i].Lp, read[i].Lp);
    EXPECT_EQ(taken[i].PLK, read[i].PLK);
    EXPECT_EQ(taken[i].GRP, read[i].GRP);
    EXPECT_EQ(taken[i].G2, read[i].G2);
    EXPECT_EQ(taken[i].G3, read[i].G3);
    EXPECT_EQ(taken[i].G7, read[i].G7);
    EXPECT_EQ(taken[i].R1, read[i].R1);
    EXPECT_EQ(taken[i].R9, read[i].R9);
    EXPECT_EQ(taken[i].R10, read[i].R10);
    EXPECT_EQ(taken[i].GrpIdx, read[i].GrpIdx);
  }
  // The linked rows took their parents' dates: in the group and in another.
  EXPECT_EQ(taken[1].R9, taken[0].R9);
  // Parent 21 is in "Inne" and so not among the rows handed over; its dates have to be looked up
  // beyond them.
  EXPECT_EQ(taken[2].R9 + " " + taken[2].R10, "2019-03-04 2024-06-27");
  // No row has Lp 99, so 14 keeps the texts it was received with.
  EXPECT_EQ(taken[3].R9 + " " + taken[3].R10, "own R9 14 own R10 14");
  EXPECT_EQ(taken[0].GRP, kGroup);
}

TEST_F(KeptIndexTest, AnyDifferenceOfAStoredRowMakesThemWrittenAgain) {
  const struct {
    const char* change;
    const char* undo;
  } cases[] = {
      {"Update Indeks Set FN='Zloto Ae' Where Lp=11",
       "Update Indeks Set FN='Złoto Ąę' Where Lp=11"},
      {"Update Indeks Set TCK='X' Where Lp=14", "Update Indeks Set TCK='' Where Lp=14"},
      // A value that holds a line feed, or one moved into its neighbour.
      {"Update Indeks Set TCK=char(10) Where Lp=14", "Update Indeks Set TCK='' Where Lp=14"},
      {"Update Indeks Set G2=G2||char(10)||G3, G3='' Where Lp=11", nullptr},
      {"Update Indeks Set R9='' Where Lp=12", nullptr},  // its summary is due again
      {"Update Indeks Set R8=R8||' ' Where Lp=13", nullptr},
      {"Update Indeks Set G7='' Where Lp=12", "Update Indeks Set G7='11' Where Lp=12"},
      {"Update Indeks Set Lp=15 Where Lp=14", "Update Indeks Set Lp=14 Where Lp=15"},
      {"Delete From Indeks Where Lp=14", nullptr},
      {"Insert Into Indeks (GRP, Lp) Values ('Złoto_i_Surowce', 16)",
       "Delete From Indeks Where Lp=16"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    ASSERT_TRUE(IndexRowsCurrent(worker_, kGroup, image_));
    db::WykonajSQL(wizardDb_, c.change);
    std::vector<IndexFundRow> kept;
    EXPECT_FALSE(IndexRowsCurrent(worker_, kGroup, image_, &kept));
    EXPECT_TRUE(kept.empty());
    if (c.undo != nullptr) {
      db::WykonajSQL(wizardDb_, c.undo);
    } else {
      WriteReceivedIndex(worker_, kGroup, ReceivedIndex{true});
      ZapiszIndexNew(worker_.Db(), MergeContextOf(worker_), image_, kGroup);
    }
  }
  EXPECT_TRUE(IndexRowsCurrent(worker_, kGroup, image_));
}

// The group's data.db also holds the quotes of 21, whose row lives in
// another group, and of 99, which has no row anywhere. Writing the summaries
// gives 21's to the row linked to it (its parent's row is found in the other
// group) and leaves the row linked to 99 as it was; the check expects
// exactly that, so the rows so written are current, and a row that missed
// its parent's summary is not.
TEST_F(KeptIndexTest, LinkedRowsOfAParentInAnotherGroupOrInNoneAreCheckedAsWritten) {
  image_.SetEntry(2, {21, 43200, 45002, 777, 700, 45001, 1111});
  image_.SetEntry(3, {99, 43300, 45003, 888, 800, 45002, 2222});
  ZapiszIndexNew(worker_.Db(), MergeContextOf(worker_), image_, kGroup);
  const auto r9Of = [&](int lp) {
    db::TSQLiteTable row(wizardDb_, "Select R9 From Indeks Where GRP=?1 And Lp=?2",
                         {std::string(kGroup), std::to_string(lp)});
    return row.FieldAsString("R9");
  };
  const std::string linkedToOtherGroup = r9Of(13);
  EXPECT_EQ(linkedToOtherGroup, SummaryOf(image_.Entry(2), 2).r9);
  EXPECT_EQ(r9Of(14), "own R9 14");
  EXPECT_TRUE(IndexRowsCurrent(worker_, kGroup, image_));

  // The row linked to 21 without 21's summary: written again.
  db::WykonajSQL(wizardDb_, "Update Indeks Set R9=?1 Where Lp=13",
                 {SummaryOf(image_.Entry(1), 2).r9});
  EXPECT_FALSE(IndexRowsCurrent(worker_, kGroup, image_));
  db::WykonajSQL(wizardDb_, "Update Indeks Set R9=?1 Where Lp=13", {linkedToOtherGroup});
  EXPECT_TRUE(IndexRowsCurrent(worker_, kGroup, image_));
}

// The reading of the stored rows fails after the group's four rows, while a
// fifth is still there: what was read matches, yet the rows are not taken as
// current, since the reading never got to the end.
TEST_F(KeptIndexTest, AReadErrorInTheMiddleOfTheRowsMakesThemWrittenAgain) {
  db::WykonajSQL(wizardDb_, "Insert Into Indeks (GRP, Lp) Values (?1, 16)", {std::string(kGroup)});
  ASSERT_FALSE(IndexRowsCurrent(worker_, kGroup, image_));  // the fifth row differs
  StopRowReading stop(worker_.Db().Handle(), 4);
  std::vector<IndexFundRow> kept;
  EXPECT_FALSE(IndexRowsCurrent(worker_, kGroup, image_, &kept));
  EXPECT_TRUE(stop.Stopped());
  EXPECT_TRUE(kept.empty());
}

}  // namespace
}  // namespace kestrova::net
