// Every exchange of the download against the server's injected faults: the
// outcome line of the group, the failure line that names what went wrong,
// the group's Indeks rows (kept, replaced or emptied), and its old data.db
// byte for byte wherever the download failed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "download_fixture.h"
#include "net/download_start.h"
#include "net/group_loop.h"

namespace kestrova::net {
namespace {

using testing::DownloadFixture;
using testing::ReadHostFile;
using testing::Starting;

enum class IndexRows {
  Kept,      // the first download's rows, as they were
  Replaced,  // the faulty server's rows, summarised from the data.db on disk
  Emptied,   // none
};

struct FaultCase {
  const char* name;
  const char* fault;    // --fault value
  const char* outcome;  // the group's outcome
  bool rebuilt;         // data.db rebuilt (else the old file, byte for byte)
  int rowIcon;          // the group's download row at the end, -1: not finished
  IndexRows index;      // the group's Indeks rows afterwards
  // The start of each failure line besides the outcome, in order.
  std::vector<std::string> failures;
};

class FaultMatrixTest : public ::testing::TestWithParam<FaultCase>, public DownloadFixture {
 protected:
  // Every Indeks row of the group, all columns, in order.
  std::string IndexRowsOfAkcje() {
    return Value(
        "Select group_concat(r, '|') From (Select Lp||';'||FN||';'||OD||';'||DO||';'||"
        "R7||';'||R9||';'||R10 AS r From Indeks Where GRP='Akcje' Order By Lp)");
  }
  int IndexRowCount() { return std::stoi(Value("Select count(*) From Indeks Where GRP='Akcje'")); }
};

TEST_P(FaultMatrixTest, TheGroupEndsAsTheFaultAllows) {
  const FaultCase& c = GetParam();
  // A first download without faults leaves a data.db for the group.
  StartServer({"--groups", "1"});
  SyncAndTickAll();
  StoreChosenGroups(Context(), choices_);
  ASSERT_EQ(Starting(RunWorker(Settings(false)), "EXCEPT Line 4889: Pobrałem Wszystkie").size(),
            1u);
  const std::string before = ReadHostFile(DataDb("Akcje"));
  ASSERT_FALSE(before.empty());
  const std::string indexBefore = IndexRowsOfAkcje();
  ASSERT_EQ(IndexRowCount(), 5);
  // The same download with the fault; the server's data differ (another
  // seed), so a rebuilt file differs from the old one.
  StartServer({"--groups", "1", "--seed", "2", "--fault", std::string(c.fault) + "*4"});
  progress_.rows.clear();
  StoreChosenGroups(Context(), choices_);
  const std::vector<std::string> lines = RunWorker(Settings(false));
  ASSERT_EQ(Starting(lines, "EXCEPT Line 4889: ").size(), 1u);
  EXPECT_EQ(Starting(lines, "EXCEPT Line 4889: ")[0],
            std::string("EXCEPT Line 4889: ") + c.outcome);
  const std::string after = ReadHostFile(DataDb("Akcje"));
  if (c.rebuilt) {
    EXPECT_EQ(after, ExpectedDataDb("Akcje"));
  } else {
    EXPECT_EQ(after, before);
  }
  switch (c.index) {
    case IndexRows::Kept:
      EXPECT_EQ(IndexRowsOfAkcje(), indexBefore);
      break;
    case IndexRows::Replaced:
      // Written anew from the faulty server's index (other values). A
      // failed archive leaves the quote file as it was, and the summary
      // taken from that file before the archive was asked for gives the
      // rows their earlier values again.
      EXPECT_EQ(IndexRowCount(), 5);
      if (!c.rebuilt && std::string(c.fault).rfind("get_zip_dane_pro.php", 0) == 0) {
        EXPECT_EQ(IndexRowsOfAkcje(), indexBefore);
      } else {
        EXPECT_NE(IndexRowsOfAkcje(), indexBefore);
      }
      break;
    case IndexRows::Emptied:
      EXPECT_EQ(IndexRowCount(), 0);
      break;
  }
  std::vector<std::string> failures;
  for (const std::string& line : Starting(lines, "EXCEPT")) {
    if (line.rfind("EXCEPT Line 4889: ", 0) != 0) failures.push_back(line);
  }
  // Each failure line names its cause (the transfer's own words may follow).
  ASSERT_EQ(failures.size(), c.failures.size()) << ::testing::PrintToString(failures);
  for (size_t i = 0; i < failures.size(); ++i) {
    EXPECT_EQ(failures[i].rfind(c.failures[i], 0), 0u) << failures[i];
  }
  ASSERT_EQ(progress_.rows.size(), 1u);
  if (c.rowIcon < 0) {
    EXPECT_EQ(progress_.rows[0].status, "Oczekuję...");
  } else {
    EXPECT_EQ(progress_.rows[0].icon, c.rowIcon);
    EXPECT_EQ(progress_.rows[0].status, "Zakończono");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Exchanges, FaultMatrixTest,
    ::testing::Values(FaultCase{"IndexWrongDigest",
                                "LstIdxZIP.php=digest",
                                "Odp ZIP - CRC Error",
                                false,
                                -1,
                                IndexRows::Kept,
                                {}},
                      FaultCase{"IndexNoEnd",
                                "LstIdxZIP.php=noend",
                                "Odp ZIP - CRC Error",
                                false,
                                -1,
                                IndexRows::Kept,
                                {}},
                      FaultCase{"IndexEmpty",
                                "LstIdxZIP.php=empty",
                                "Odp ZIP - CRC Error",
                                false,
                                -1,
                                IndexRows::Kept,
                                {"EXCEPT Line 1012: The archive has no entries"}},
                      FaultCase{"IndexStatus500",
                                "LstIdxZIP.php=status:500",
                                "Odp ZIP - CRC Error",
                                false,
                                -1,
                                IndexRows::Kept,
                                {"EXCEPT Line 1012: HTTP/1.1 500 Internal Server Error"}},
                      FaultCase{"IndexDropped",
                                "LstIdxZIP.php=drop",
                                "Odp ZIP - CRC Error",
                                false,
                                -1,
                                IndexRows::Kept,
                                {"EXCEPT Line 1012: transfer closed with "}},
                      FaultCase{"IndexNotZip",
                                "LstIdxZIP.php=garbage",
                                "Odp ZIP - CRC Error",
                                false,
                                -1,
                                IndexRows::Kept,
                                {"EXCEPT Line 1012: Damaged archive: Not a zip archive"}},
                      // A valid digest over rows that never end empties the index; the
                      // archive still comes.
                      FaultCase{"IndexCrLfRows",
                                "LstIdxZIP.php=crlf",
                                "pobrałem Full",
                                true,
                                kIconDone,
                                IndexRows::Emptied,
                                {}},
                      FaultCase{"IndexMessage",
                                "LstIdxZIP.php=msg",
                                "pobrałem Full",
                                true,
                                kIconDone,
                                IndexRows::Emptied,
                                {}},
                      FaultCase{"DatesWrongDigest",
                                "get_dat.php=digest",
                                "CRC Error - Pobieranie DAT",
                                false,
                                -1,
                                IndexRows::Replaced,
                                {}},
                      FaultCase{"DatesNoEnd",
                                "get_dat.php=noend",
                                "CRC Error - Pobieranie DAT",
                                false,
                                -1,
                                IndexRows::Replaced,
                                {}},
                      FaultCase{"DatesEmpty",
                                "get_dat.php=empty",
                                "CRC Error - Pobieranie DAT",
                                false,
                                -1,
                                IndexRows::Replaced,
                                {}},
                      FaultCase{"DatesStatus500",
                                "get_dat.php=status:500",
                                "CRC Error - Pobieranie DAT",
                                false,
                                -1,
                                IndexRows::Replaced,
                                {"EXCEPT Line 1012: HTTP/1.1 500 Internal Server Error"}},
                      FaultCase{"DatesDropped",
                                "get_dat.php=drop",
                                "CRC Error - Pobieranie DAT",
                                false,
                                -1,
                                IndexRows::Replaced,
                                {"EXCEPT Line 1012: transfer closed with "}},
                      FaultCase{"DatesMessage",
                                "get_dat.php=msg",
                                "pobrałem Full",
                                true,
                                kIconDone,
                                IndexRows::Replaced,
                                {}},
                      FaultCase{"ArchiveEmpty",
                                "get_zip_dane_pro.php=empty",
                                "Nie pobrałem danych Full",
                                false,
                                kIconFailed,
                                IndexRows::Replaced,
                                {"EXCEPT Line 4425: Akcje bo Nie pobrałem danych"}},
                      FaultCase{"ArchiveStatus500",
                                "get_zip_dane_pro.php=status:500",
                                "Nie pobrałem danych Full",
                                false,
                                kIconFailed,
                                IndexRows::Replaced,
                                {"EXCEPT Line 1160: HTTP/1.1 500 Internal Server Error",
                                 "EXCEPT Line 4425: Akcje bo Nie pobrałem danych"}},
                      FaultCase{"ArchiveDropped",
                                "get_zip_dane_pro.php=drop",
                                "Nie pobrałem danych Full",
                                false,
                                kIconFailed,
                                IndexRows::Replaced,
                                {"EXCEPT Line 1160: transfer closed with ",
                                 "EXCEPT Line 4425: Akcje bo Nie pobrałem danych"}},
                      FaultCase{"ArchiveNotZip",
                                "get_zip_dane_pro.php=garbage",
                                "Nie pobrałem danych Full",
                                false,
                                kIconFailed,
                                IndexRows::Replaced,
                                {"EXCEPT Line 3972: Not a zip archive",
                                 "EXCEPT Line 4425: Akcje bo Nie rozpakowałem danych"}}),
    [](const ::testing::TestParamInfo<FaultCase>& instance) { return instance.param.name; });

class UpdaterDateListTest : public ::testing::Test, public DownloadFixture {};

// The updater asks for the date list as soon as the index has arrived, while
// it splits the index: a date list that fails writes its failure line where
// the request stands in the log, and the group ends as before, its data.db
// kept.
TEST_F(UpdaterDateListTest, AFailedDateListAskedAheadIsLoggedWhereItsRequestStands) {
  StartServer({"--groups", "1"});
  SyncAndTickAll();
  StoreChosenGroups(Context(), choices_);
  ASSERT_EQ(Starting(RunWorker(Settings(false)), "EXCEPT Line 4889: Pobrałem Wszystkie").size(),
            1u);
  const std::string before = ReadHostFile(DataDb("Akcje"));
  StartServer({"--groups", "1", "--fault", "get_dat.php=status:500*4"});
  StoreChosenGroups(Context(), choices_);
  DownloaderSettings settings = Settings(true);
  settings.onlyWhenChanged = true;
  const std::vector<std::string> lines = RunWorker(settings);
  const std::vector<std::string> failures = Starting(lines, "EXCEPT");
  ASSERT_EQ(failures.size(), 2u) << ::testing::PrintToString(failures);
  EXPECT_EQ(failures[0].rfind("EXCEPT Line 1012: HTTP/1.1 500", 0), 0u) << failures[0];
  EXPECT_EQ(failures[1], std::string("EXCEPT Line 4889: ") + kOutcomeDatesFailed);
  const auto at = [&](const std::string& start) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind(start, 0) == 0) return i;
    }
    return lines.size();
  };
  EXPECT_LT(at("<P>PobierzDAT"), at("EXCEPT Line 1012: "));
  EXPECT_LT(at("EXCEPT Line 1012: "), at("</P>PobierzDAT"));
  EXPECT_LT(at("</P>PobierzDAT"), lines.size());
  EXPECT_EQ(ReadHostFile(DataDb("Akcje")), before);
}

}  // namespace
}  // namespace kestrova::net
