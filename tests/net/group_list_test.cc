// The wizard's group list synchronisation against the real demo data
// server, CopyLinkedDates, the ticks of the download start and the
// settings.db the downloader encrypts while the wizard's connection is open.
#include <gtest/gtest.h>

#include "db/database_key.h"
#include "db/settings_database.h"
#include "db/settings_location.h"
#include "db/statements.h"
#include "download_fixture.h"
#include "net/download_start.h"
#include "platform/registry.h"

namespace kestrova::net {
namespace {

using testing::CommitCounter;
using testing::DownloadFixture;
using testing::Starting;

class GroupListTest : public ::testing::Test, public DownloadFixture {
 protected:
  int GroupListRequests() {
    int n = 0;
    for (const auto& r : Server().Log()) n += r.Get("path") == kGroupListPath;
    return n;
  }
  std::optional<std::string> Registry(const std::string& name) {
    auto v =
        registry_.ReadValue(platform::RootKey::LocalMachine, "SOFTWARE\\Norvik\\Kestrova\\", name);
    if (!v) return std::nullopt;
    return v->text;
  }
};

TEST_F(GroupListTest, AFirstSynchronisationInsertsEveryGroupAndFillsTheList) {
  StartServer();
  ASSERT_TRUE(SyncGroupList());
  ASSERT_EQ(groups_.size(), 6u);
  // Ordered by G3, with Name as caption and G3 as sub-item.
  for (size_t i = 1; i < groups_.size(); ++i) {
    EXPECT_LE(groups_[i - 1].g3, groups_[i].g3);
  }
  EXPECT_EQ(Value("Select NI||NP||NZ||OnSRV From LstGrp Where Name='Akcje'"), "1111");
  EXPECT_NE(Value("Select G3 From LstGrp Where Name='Akcje'"), "");
  EXPECT_NE(Value("Select DateZP From LstGrp Where Name='Akcje'"), "");
  EXPECT_TRUE(Registry("LastUpdate_Data").has_value());
  EXPECT_TRUE(Registry("LastUpdate_Time").has_value());
  const auto& log = log_.Lines();
  EXPECT_EQ(Starting(log, "Nowa Inwestycja : ").size(), 6u);
  EXPECT_EQ(Starting(log, "MD5 - OK (PobierzLstInw) ").size(), 1u);
}

TEST_F(GroupListTest, AnUnchangedGroupIsStillMarkedAndADroppedOneStaysListed) {
  StartServer();
  ASSERT_TRUE(SyncGroupList());
  db::WykonajSQL(wizardDb_, "Update LstGrp SET NI=0, NP=0, NZ=0");
  StartServer({"--groups", "5"});
  log_.SetLines({});
  ASSERT_TRUE(SyncGroupList());
  EXPECT_EQ(Value("Select count(*) From LstGrp"), "6");
  EXPECT_EQ(Value("Select count(*) From LstGrp Where OnSRV=0"), "1");
  EXPECT_EQ(Value("Select count(*) From LstGrp Where NP=1 And NZ=1 And NI=0"), "6");
  EXPECT_EQ(groups_.size(), 6u);  // the dropped group is still shown
  EXPECT_EQ(Starting(log_.Lines(), "Brak katalogu, wymuszam sprawdzenie : Data\\").size(), 6u);
  EXPECT_EQ(Starting(log_.Lines(), "Znalazlem w bazie : ").size(), 5u);
}

TEST_F(GroupListTest, ThreeFailedAttemptsThenAGoodOneSucceed) {
  StartServer({"--fault", "LstInwUTF.php=digest*2", "--fault", "LstInwUTF.php=drop"});
  EXPECT_TRUE(SyncGroupList());
  EXPECT_EQ(GroupListRequests(), 4);
  EXPECT_EQ(groups_.size(), 6u);
}

TEST_F(GroupListTest, FourFailedAttemptsLeaveTheListAsItWas) {
  StartServer({"--fault", "LstInwUTF.php=noend*4"});
  groups_.push_back({"Stara", "stara grupa"});
  EXPECT_FALSE(SyncGroupList());
  EXPECT_EQ(GroupListRequests(), 4);
  ASSERT_EQ(groups_.size(), 1u);
  EXPECT_EQ(groups_[0].name, "Stara");
  EXPECT_EQ(Value("Select count(*) From LstGrp"), "0");
  EXPECT_FALSE(Registry("LastUpdate_Data").has_value());
}

TEST_F(GroupListTest, AServerMessageSucceedsWithoutAnyChange) {
  StartServer({"--fault", "LstInwUTF.php=msg"});
  EXPECT_TRUE(SyncGroupList());
  EXPECT_TRUE(groups_.empty());
  EXPECT_EQ(Value("Select count(*) From LstGrp"), "0");
  EXPECT_TRUE(Registry("LastUpdate_Data").has_value());
}

TEST_F(GroupListTest, RowsEndedCrLfMergeNothingButTheListIsFilled) {
  StartServer();
  ASSERT_TRUE(SyncGroupList());
  groups_.clear();
  StartServer({"--fault", "LstInwUTF.php=crlf"});
  log_.SetLines({});
  EXPECT_TRUE(SyncGroupList());
  EXPECT_TRUE(Starting(log_.Lines(), "Przepisalem STR do tablicy").empty());
  EXPECT_EQ(groups_.size(), 6u);
  EXPECT_EQ(Value("Select count(*) From LstGrp Where OnSRV=1"), "6");
}

TEST_F(GroupListTest, CopyLinkedDatesTakesTheLinkedInstrumentsDates) {
  wizardDb_.Execute(
      "Insert Into Indeks (Lp, G7, R9, R10) Values "
      "(1, '', '2020-01-01', '2024-06-28'), (2, '1', 'x', 'y'), "
      "(3, '99', 'x', 'y'), (4, '', 'a', 'b')");
  CopyLinkedDates(wizardDb_);
  EXPECT_EQ(Value("Select R9||' '||R10 From Indeks Where Lp=2"), "2020-01-01 2024-06-28");
  // No linked row gives no value, which R9 and R10 (NOT NULL) refuse: the
  // update is dropped and the row keeps its dates.
  EXPECT_EQ(Value("Select R9||R10 From Indeks Where Lp=3"), "xy");
  EXPECT_EQ(Value("Select R9||R10 From Indeks Where Lp=4"), "ab");
}

// The merge writes a few statements per group; the whole list is one
// transaction (one flush), however many groups come, and each group is
// found by its name through an index.
TEST_F(GroupListTest, TheMergeOfAWholeListIsOneTransactionAndFindsGroupsByIndex) {
  StartServer({"--groups", "40"});
  {
    CommitCounter counter(wizardDb_);
    ASSERT_TRUE(SyncGroupList());
    EXPECT_EQ(Value("Select count(*) From LstGrp"), "40");
    // Marking the known groups (none yet) and the merge.
    EXPECT_LE(counter.Commits(), 2);
  }
  {
    CommitCounter counter(wizardDb_);
    ASSERT_TRUE(SyncGroupList());
    EXPECT_LE(counter.Commits(), 2);
  }
  db::TSQLiteTable explained(wizardDb_, "EXPLAIN QUERY PLAN Select * From LstGrp Where Name=?1",
                             {"Akcje"});
  std::string detail;
  for (; !explained.Eof(); explained.Next()) detail += explained.FieldAsString("detail") + ";";
  EXPECT_NE(detail.find("USING INDEX IDX_LSTGRP"), std::string::npos) << detail;
}

TEST_F(GroupListTest, EveryRowOfALongGroupListIsVisited) {
  wizardDb_.StartTransaction();
  for (int i = 0; i < 300; ++i) {
    const std::string name = "G" + std::to_string(i);
    db::WykonajSQL(wizardDb_, "Insert Into LstGrp (Name, WL, NI, NP, NZ) Values (?1, 1, 1, 1, 1)",
                   {name});
    choices_.push_back({name, i % 2 == 1});
  }
  wizardDb_.Commit();
  StoreChosenGroups(Context(), choices_);
  EXPECT_EQ(progress_.rows.size(), 150u);
  EXPECT_EQ(Value("Select count(*) From LstGrp Where WL=1"), "150");
  EXPECT_EQ(Value("Select count(*) From LstGrp Where WL=0 And NI=0 And NP=0 And NZ=0"), "150");
  EXPECT_EQ(progress_.rows.back().caption, "G299");
  EXPECT_EQ(progress_.rows.back().status, "Oczekuję...");
}

// With "Encrypt" = "1" the worker encrypts settings.db while the wizard's
// connection is open; both must go on with the one current file.
TEST_F(GroupListTest, AnEncryptedDownloadIsSeenThroughBothConnections) {
  registry_.Set(platform::RootKey::CurrentUser, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion",
                "Encrypt", "1");
  StartServer({"--groups", "2"});
  SyncAndTickAll();
  StoreChosenGroups(Context(), choices_);
  const std::vector<std::string> lines = RunWorker(Settings(false));
  ASSERT_EQ(Starting(lines, "EXCEPT Line 4889: Pobrałem Wszystkie").size(), 2u);

  // The wizard's later statements reach the file the worker left.
  db::WykonajSQL(wizardDb_, "Update LstGrp SET G1='po' Where Name='Akcje'");
  CopyLinkedDates(wizardDb_);
  const std::string indexRows = Value("Select count(*) From Indeks");
  EXPECT_NE(indexRows, "0");
  EXPECT_EQ(Value("Select count(*) From Pobrane"), "2");
  EXPECT_EQ(Value("Select NP||NZ||OnSRV From LstGrp Where Name='Akcje'"), "001");

  db::TDISQLite3Database other;
  ASSERT_TRUE(db::OtworzUstawienia(other, std::string(testing::kDataDir), ProgramKey(), nullptr));
  EXPECT_TRUE(other.HasPassword());
  db::TSQLiteTable count(other, "Select count(*) AS n From Indeks");
  EXPECT_EQ(count.FieldAsString("n"), indexRows);
  db::TSQLiteTable g1(other, "Select G1, NP, NZ From LstGrp Where Name='Akcje'");
  EXPECT_EQ(g1.FieldAsString("G1"), "po");
  EXPECT_EQ(g1.FieldAsString("NZ"), "0");
  db::TSQLiteTable downloads(other, "Select count(*) AS n From Pobrane");
  EXPECT_EQ(downloads.FieldAsString("n"), "2");
}

}  // namespace
}  // namespace kestrova::net
