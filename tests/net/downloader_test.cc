// The downloader worker against the real demo data server: a first download
// of every group, a second one over the files it left, the download log's
// kinds of lines, Silent, and the end handler.
#include <gtest/gtest.h>

#include <algorithm>

#include "download_fixture.h"
#include "net/download_start.h"
#include "net/group_loop.h"

namespace kestrova::net {
namespace {

using testing::DownloadFixture;
using testing::ReadHostFile;
using testing::Starting;

const std::vector<std::string> kGroups = {"Akcje",      "Fundusze_Inwestycyjne",
                                          "Indexy_GPW", "NC",
                                          "Złoto_i_Surowce", "Obligacje_Skarbowe"};

class DownloaderTest : public ::testing::Test, public DownloadFixture {};

TEST_F(DownloaderTest, AFirstDownloadBuildsEveryGroupAndASecondOneRebuildsIt) {
  StartServer();
  SyncAndTickAll();
  ZapiszWybraneGrupy(Context());
  ASSERT_EQ(window_.downloads.size(), kGroups.size());

  std::vector<std::string> lines = RunWorker(Settings(true));
  EXPECT_TRUE(endHandlerRan_);
  EXPECT_EQ(Starting(lines, "EXCEPT Line 4889: Pobrałem Wszystkie").size(), kGroups.size());
  EXPECT_EQ(Starting(lines, "EXCEPT").size(), kGroups.size());
  EXPECT_EQ(clock_.beeps, static_cast<int>(kGroups.size()));
  EXPECT_EQ(lines.front(), "<P>Thread 172032");
  EXPECT_EQ(lines.back().rfind("</P>Thread ", 0), 0u);
  EXPECT_EQ(Starting(lines, "Timer: 3600000").size(), 1u);
  EXPECT_EQ(Starting(lines, "Count of IndeksOfLst: 6").size(), 1u);

  for (const std::string& group : kGroups) {
    SCOPED_TRACE(group);
    EXPECT_EQ(ReadHostFile(DataDb(group)), ExpectedDataDb(group));
    EXPECT_NE(Value("Select count(*) From Indeks Where GRP=?1", {group}), "0");
    EXPECT_EQ(Value("Select count(*) From Indeks Where GRP=?1 And (R10 is null Or R10='') "
                    "And (G7 is null Or G7='' Or G7='0')",
                    {group}),
              "0");
    EXPECT_NE(Value("Select R7 From Indeks Where GRP=?1 And R7<>''", {group}), "<none>");
    EXPECT_EQ(Value("Select NP||NZ||OnSRV From LstGrp Where Name=?1", {group}), "001");
    EXPECT_EQ(Value("Select count(*) From Pobrane Where Plik=?1", {group + "full"}), "1");
  }
  for (const auto& row : window_.downloads) {
    EXPECT_EQ(row.icon, kIconDone) << row.caption;
    EXPECT_EQ(row.text, "Zakończono");
  }

  // Second run over the files the first one left.
  lines = RunWorker(Settings(true));
  EXPECT_EQ(Starting(lines, "EXCEPT Line 4889: pobrałem Full").size(), kGroups.size());
  EXPECT_EQ(Starting(lines, "<P>ZapiszIndexNew").size(), 2 * kGroups.size());
  EXPECT_EQ(clock_.beeps, static_cast<int>(kGroups.size()));
  EXPECT_EQ(ReadHostFile(DataDb("Akcje")), ExpectedDataDb("Akcje"));
  EXPECT_EQ(Value("Select count(*) From Pobrane Where Plik='NCfull'"), "1");
}

TEST_F(DownloaderTest, WithoutTheDetailedLogOnlyFailureLinesAreWritten) {
  StartServer();
  SyncAndTickAll();
  ZapiszWybraneGrupy(Context());
  std::vector<std::string> lines = RunWorker(Settings(false));
  ASSERT_EQ(lines.size(), kGroups.size());
  for (const auto& line : lines) EXPECT_EQ(line, "EXCEPT Line 4889: Pobrałem Wszystkie");
}

TEST_F(DownloaderTest, SectionsIndentTheLinesTheyHold) {
  StartServer({"--groups", "1"});
  SyncAndTickAll();
  ZapiszWybraneGrupy(Context());
  RunWorker(Settings(true));
  std::ifstream in(logPath_, std::ios::binary);
  std::string raw;
  int depth = 0;
  while (std::getline(in, raw)) {
    // A detailed line may carry the reply's own rows; they follow its stamp.
    const size_t tab = raw.find('\t');
    if (raw.size() < 20 || raw[4] != '-' || raw[7] != '-' || tab == std::string::npos) continue;
    const size_t text = raw.find_first_not_of('\t', tab);
    const int indent = static_cast<int>(text - tab - 1);
    if (raw.find("</P>", text) != std::string::npos) --depth;
    EXPECT_EQ(indent, depth) << raw;
    if (raw.find("<P>", text) != std::string::npos) ++depth;
  }
  EXPECT_EQ(depth, 0);
}

TEST_F(DownloaderTest, SilentMakesNoWindowChangeButStillLogs) {
  StartServer({"--groups", "2"});
  SyncAndTickAll();
  ZapiszWybraneGrupy(Context());
  const int before = window_.Changes();
  PobieraczSettings settings = Settings(false);
  settings.silent = true;
  std::vector<std::string> lines = RunWorker(settings);
  EXPECT_EQ(window_.Changes(), before);
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_TRUE(endHandlerRan_);
}

TEST_F(DownloaderTest, WithNoGroupTickedTheLoopHandlesNothing) {
  StartServer({"--groups", "2"});
  SyncAndTickAll();
  for (auto& row : window_.groups) row.icon = kIconUnticked;
  ZapiszWybraneGrupy(Context());
  EXPECT_TRUE(window_.downloads.empty());
  std::vector<std::string> lines = RunWorker(Settings(true));
  EXPECT_EQ(Starting(lines, "Count of IndeksOfLst: 0").size(), 1u);
  EXPECT_EQ(Starting(lines, "Timer: 7200000").size(), 1u);
  EXPECT_EQ(Value("Select WL||NI||NZ||NP From LstGrp Where Name='Akcje'"), "0000");
  EXPECT_TRUE(endHandlerRan_);
}

}  // namespace
}  // namespace kestrova::net
