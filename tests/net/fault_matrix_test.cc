// Every exchange of the download against the server's injected faults: the
// outcome line of the group, and its old data.db byte for byte wherever the
// download failed.
#include <gtest/gtest.h>

#include "download_fixture.h"
#include "net/download_start.h"

namespace kestrova::net {
namespace {

using testing::DownloadFixture;
using testing::ReadHostFile;
using testing::Starting;

struct FaultCase {
  const char* name;
  const char* fault;    // --fault value
  const char* outcome;  // the group's outcome
  bool rebuilt;         // data.db rebuilt (else the old file, byte for byte)
  int rowIcon;          // the group's download row at the end, -1: not finished
};

class FaultMatrixTest : public ::testing::TestWithParam<FaultCase>, public DownloadFixture {};

TEST_P(FaultMatrixTest, TheGroupEndsAsTheFaultAllows) {
  const FaultCase& c = GetParam();
  // A first download without faults leaves a data.db for the group.
  StartServer({"--groups", "1"});
  SyncAndTickAll();
  ZapiszWybraneGrupy(Context());
  ASSERT_EQ(Starting(RunWorker(Settings(false)), "EXCEPT Line 4889: Pobrałem Wszystkie").size(),
            1u);
  const std::string before = ReadHostFile(DataDb("Akcje"));
  ASSERT_FALSE(before.empty());
  // The same download with the fault; the server's data differ (another
  // seed), so a rebuilt file differs from the old one.
  StartServer({"--groups", "1", "--seed", "2", "--fault", std::string(c.fault) + "*4"});
  window_.downloads.clear();
  ZapiszWybraneGrupy(Context());
  const std::vector<std::string> lines = RunWorker(Settings(false));
  ASSERT_EQ(Starting(lines, "EXCEPT Line 4889: ").size(), 1u);
  EXPECT_EQ(Starting(lines, "EXCEPT Line 4889: ")[0], std::string("EXCEPT Line 4889: ") + c.outcome);
  const std::string after = ReadHostFile(DataDb("Akcje"));
  if (c.rebuilt) {
    EXPECT_EQ(after, ExpectedDataDb("Akcje"));
  } else {
    EXPECT_EQ(after, before);
  }
  ASSERT_EQ(window_.downloads.size(), 1u);
  if (c.rowIcon < 0) {
    EXPECT_EQ(window_.downloads[0].text, "Oczekuję...");
  } else {
    EXPECT_EQ(window_.downloads[0].icon, c.rowIcon);
    EXPECT_EQ(window_.downloads[0].text, "Zakończono");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Exchanges, FaultMatrixTest,
    ::testing::Values(
        FaultCase{"IndexWrongDigest", "LstIdxZIP.php=digest", "Odp ZIP - CRC Error", false, -1},
        FaultCase{"IndexNoEnd", "LstIdxZIP.php=noend", "Odp ZIP - CRC Error", false, -1},
        FaultCase{"IndexEmpty", "LstIdxZIP.php=empty", "Odp ZIP - CRC Error", false, -1},
        FaultCase{"IndexStatus500", "LstIdxZIP.php=status:500", "Odp ZIP - CRC Error", false, -1},
        FaultCase{"IndexDropped", "LstIdxZIP.php=drop", "Odp ZIP - CRC Error", false, -1},
        FaultCase{"IndexNotZip", "LstIdxZIP.php=garbage", "Odp ZIP - CRC Error", false, -1},
        // A valid digest over rows that never end empties the index; the
        // archive still comes.
        FaultCase{"IndexCrLfRows", "LstIdxZIP.php=crlf", "pobrałem Full", true, kIconDone},
        FaultCase{"IndexMessage", "LstIdxZIP.php=msg", "pobrałem Full", true, kIconDone},
        FaultCase{"DatesWrongDigest", "get_dat.php=digest", "CRC Error - Pobieranie DAT", false, -1},
        FaultCase{"DatesNoEnd", "get_dat.php=noend", "CRC Error - Pobieranie DAT", false, -1},
        FaultCase{"DatesEmpty", "get_dat.php=empty", "CRC Error - Pobieranie DAT", false, -1},
        FaultCase{"DatesStatus500", "get_dat.php=status:500", "CRC Error - Pobieranie DAT", false, -1},
        FaultCase{"DatesDropped", "get_dat.php=drop", "CRC Error - Pobieranie DAT", false, -1},
        FaultCase{"DatesMessage", "get_dat.php=msg", "pobrałem Full", true, kIconDone},
        FaultCase{"ArchiveEmpty", "get_zip_dane_pro.php=empty", "Nie pobrałem danych Full", false,
                  kIconFailed},
        FaultCase{"ArchiveStatus500", "get_zip_dane_pro.php=status:500",
                  "Nie pobrałem danych Full", false, kIconFailed},
        FaultCase{"ArchiveDropped", "get_zip_dane_pro.php=drop", "Nie pobrałem danych Full", false,
                  kIconFailed},
        FaultCase{"ArchiveNotZip", "get_zip_dane_pro.php=garbage", "Nie pobrałem danych Full",
                  false, kIconFailed}),
    [](const ::testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

}  // namespace
}  // namespace kestrova::net
