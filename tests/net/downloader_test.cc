// The downloader worker against the real demo data server: a first download
// of every group, a second one over the files it left, the download log's
// kinds of lines, Silent, and the end handler.
#include <gtest/gtest.h>

#include <algorithm>

#include "db/statements.h"
#include "download_fixture.h"
#include "net/download_start.h"
#include "net/group_loop.h"

namespace kestrova::net {
namespace {

namespace fs = std::filesystem;
using testing::DownloadFixture;
using testing::ReadHostFile;
using testing::Starting;

const std::vector<std::string> kGroups = {"Akcje", "Fundusze_Inwestycyjne", "Indexy_GPW",
                                          "NC",    "Złoto_i_Surowce",       "Obligacje_Skarbowe"};

// Each test gets a new fixture, with its own machine root, settings.db and cookies, so no download
// carries over from one test to another.
class DownloaderTest : public ::testing::Test, public DownloadFixture {};

TEST_F(DownloaderTest, AFirstDownloadBuildsEveryGroupAndASecondOneRebuildsIt) {
  StartServer();
  SyncAndTickAll();
  // The ticks reach the worker through the wizard's database, so they are stored after ticking and
  // before the worker starts. The progress list has one row per ticked group afterwards.
  StoreChosenGroups(Context(), choices_);
  ASSERT_EQ(progress_.rows.size(), kGroups.size());

  std::vector<std::string> lines = RunWorker(Settings(true));
  EXPECT_TRUE(endHandlerRan_);
  EXPECT_EQ(Starting(lines, "EXCEPT Line 4889: Pobrałem Wszystkie").size(), kGroups.size());
  // EXCEPT also opens the lines that report success. With as many of them as there are groups, and
  // each already matched above, no failure line can be among them.
  EXPECT_EQ(Starting(lines, "EXCEPT").size(), kGroups.size());
  EXPECT_EQ(clock_.beeps, static_cast<int>(kGroups.size()));
  EXPECT_EQ(lines.front(), "<P>Thread 172032");
  EXPECT_EQ(lines.back().rfind("</P>Thread ", 0), 0u);
  EXPECT_EQ(Starting(lines, "Timer: 3600000").size(), 1u);
  EXPECT_EQ(Starting(lines, "Count of IndeksOfLst: 6").size(), 1u);

  for (const std::string& group : kGroups) {
    SCOPED_TRACE(group);
    // The expected file is built from a complete archive fetched from the same server, and the two
    // are compared byte for byte.
    EXPECT_EQ(ReadHostFile(DataDb(group)), ExpectedDataDb(group));
    // The demo server's five instruments, the last one included.
    EXPECT_EQ(Value("Select count(*) From Indeks Where GRP=?1", {group}), "5");
    EXPECT_EQ(Value("Select count(*) From Indeks Where GRP=?1 And (R10 is null Or R10='') "
                    "And (G7 is null Or G7='' Or G7='0')",
                    {group}),
              "0");
    EXPECT_NE(Value("Select R7 From Indeks Where GRP=?1 And R7<>''", {group}), "<none>");
    // The three columns are joined into one text, so "001" means NP and NZ are 0 and OnSRV is 1. A
    // null in one of them would make the whole text null and fail the check.
    EXPECT_EQ(Value("Select NP||NZ||OnSRV From LstGrp Where Name=?1", {group}), "001");
    EXPECT_EQ(Value("Select count(*) From Pobrane Where Plik=?1", {group + "full"}), "1");
  }
  for (const auto& row : progress_.rows) {
    EXPECT_EQ(row.icon, kIconDone) << row.caption;
    EXPECT_EQ(row.status, "Zakończono");
  }

  // Second run over the files the first one left.
  lines = RunWorker(Settings(true));
  // Prefixes are matched with case: "pobrałem Full" marks a group whose data file was already
  // there, "Pobrałem Wszystkie" a first download.
  EXPECT_EQ(Starting(lines, "EXCEPT Line 4889: pobrałem Full").size(), kGroups.size());
  // Two such sections are expected for each group, 12 for the six.
  EXPECT_EQ(Starting(lines, "<P>ZapiszIndexNew").size(), 2 * kGroups.size());
  // The count is still that of the first run: the second adds no beep.
  EXPECT_EQ(clock_.beeps, static_cast<int>(kGroups.size()));
  EXPECT_EQ(ReadHostFile(DataDb("Akcje")), ExpectedDataDb("Akcje"));
  // Downloading again leaves a single row for the archive and does not add another.
  EXPECT_EQ(Value("Select count(*) From Pobrane Where Plik='NCfull'"), "1");
}

TEST_F(DownloaderTest, TheStartSequenceShowsTheBarUnlessRepairingAndTheWorkerKeepsEachOutcome) {
  // The first archive is answered with an error, the second arrives.
  StartServer({"--groups", "2", "--fault", "get_zip_dane_pro.php=status:500"});
  SyncAndTickAll();
  for (bool repair : {true, false}) {
    SCOPED_TRACE(repair);
    progress_.progressVisible = false;
    WizardContext context = Context();
    // A repair hands the sequence no progress to show.
    if (repair) context.progress = nullptr;
    bool ended = false;
    std::unique_ptr<TPobieracz> worker =
        StartDownloadSequence(context, choices_, true, main_, [&] { ended = true; });
    ASSERT_NE(worker, nullptr);
    // The bar is in view from the start of the sequence, before any group.
    EXPECT_EQ(progress_.progressVisible, !repair);
    main_.RunUntil([&] { return ended; });
    if (!repair) continue;
    const std::map<std::string, std::string>& outcomes = worker->Outcomes();
    ASSERT_EQ(outcomes.size(), 2u);
    EXPECT_EQ(outcomes.at("Akcje"), kOutcomeAllFailed);
    EXPECT_EQ(outcomes.at("Fundusze_Inwestycyjne"), kOutcomeAll);
  }
}

// The downloader's connection comes from the wizard's connection page: the
// proxy is the one named there, never the data server's address.
TEST_F(DownloaderTest, TheDownloaderTakesTheProxyOfTheConnectionPage) {
  WizardContext context = Context();
  context.connection.host = "dane.kestrova.pl:8470";
  context.connection.proxyHost = "proxy.firma.pl";
  context.connection.proxyPort = PortFromText("3128");
  context.connection.useProxy = true;
  const DownloaderSettings settings = SettingsFromWizard(context);
  EXPECT_EQ(settings.connection.host, "dane.kestrova.pl:8470");
  EXPECT_EQ(settings.connection.proxyHost, "proxy.firma.pl");
  EXPECT_EQ(settings.connection.proxyPort, 3128);
  EXPECT_TRUE(settings.connection.useProxy);
}

TEST_F(DownloaderTest, WithoutTheDetailedLogOnlyFailureLinesAreWritten) {
  StartServer();
  SyncAndTickAll();
  StoreChosenGroups(Context(), choices_);
  std::vector<std::string> lines = RunWorker(Settings(false));
  // One line per group and nothing else: without the detailed log there are no section or timer
  // lines.
  ASSERT_EQ(lines.size(), kGroups.size());
  for (const auto& line : lines) EXPECT_EQ(line, "EXCEPT Line 4889: Pobrałem Wszystkie");
}

TEST_F(DownloaderTest, SectionsIndentTheLinesTheyHold) {
  StartServer({"--groups", "1"});
  SyncAndTickAll();
  StoreChosenGroups(Context(), choices_);
  RunWorker(Settings(true));
  // The file is read raw because the lines RunWorker returns have lost their stamps and tabs.
  std::ifstream in(logPath_, std::ios::binary);
  std::string raw;
  int depth = 0;
  while (std::getline(in, raw)) {
    // A detailed line may carry the reply's own rows; they follow its stamp.
    const size_t tab = raw.find('\t');
    // Only lines that open with a time stamp are measured, known by the dashes at positions 4 and
    // 7 and a tab further on. Other lines continue the text of the line before and have no
    // indentation of their own.
    if (raw.size() < 20 || raw[4] != '-' || raw[7] != '-' || tab == std::string::npos) continue;
    const size_t text = raw.find_first_not_of('\t', tab);
    // The first tab ends the stamp and is not counted: three tabs before the text mean an
    // indentation of 2.
    const int indent = static_cast<int>(text - tab - 1);
    // A closing line is lowered before the comparison and an opening line raises the depth after
    // it, so both stand at the same level. At depth 0 the opening line has 0 tabs, the lines it
    // holds have 1, and the closing line has 0 again.
    if (raw.find("</P>", text) != std::string::npos) --depth;
    EXPECT_EQ(indent, depth) << raw;
    if (raw.find("<P>", text) != std::string::npos) ++depth;
  }
  // Every section that was opened has been closed.
  EXPECT_EQ(depth, 0);
}

TEST_F(DownloaderTest, SilentMakesNoWindowChangeButStillLogs) {
  StartServer({"--groups", "2"});
  SyncAndTickAll();
  StoreChosenGroups(Context(), choices_);
  const int before = progress_.Changes();
  DownloaderSettings settings = Settings(false);
  settings.silent = true;
  std::vector<std::string> lines = RunWorker(settings);
  EXPECT_EQ(progress_.Changes(), before);
  EXPECT_EQ(lines.size(), 2u);
  EXPECT_TRUE(endHandlerRan_);
}

TEST_F(DownloaderTest, WithNoGroupTickedTheLoopHandlesNothing) {
  StartServer({"--groups", "2"});
  SyncAndTickAll();
  for (GroupChoice& choice : choices_) choice.ticked = false;
  StoreChosenGroups(Context(), choices_);
  EXPECT_TRUE(progress_.rows.empty());
  std::vector<std::string> lines = RunWorker(Settings(true));
  EXPECT_EQ(Starting(lines, "Count of IndeksOfLst: 0").size(), 1u);
  // The logged figure depends on the groups: it is 3600000 in the run with six and 7200000 here
  // with none.
  EXPECT_EQ(Starting(lines, "Timer: 7200000").size(), 1u);
  EXPECT_EQ(Value("Select WL||NI||NZ||NP From LstGrp Where Name='Akcje'"), "0000");
  EXPECT_TRUE(endHandlerRan_);
}

TEST_F(DownloaderTest, TheComparisonReportListsNewAndBehindInstruments) {
  StartServer({"--groups", "1"});
  SyncAndTickAll();
  StoreChosenGroups(Context(), choices_);
  RunWorker(Settings(false));
  // The server now has more instruments and a longer history.
  StartServer({"--groups", "1", "--instruments", "9", "--days", "90"});
  const std::vector<std::string> lines = RunWorker(Settings(true));
  EXPECT_EQ(Starting(lines, "EXCEPT Line 4889: pobrałem Full").size(), 1u);
  // The instruments the report names, by their numbers, each list exactly:
  // 100006, 100007 and 100009 are new on the server; every instrument the server
  // has quotes for starts earlier there (90 days against 60) and is listed
  // as behind, the new ones too.
  auto numbersAfter = [&](const std::string& prefix, const std::string& end) {
    std::vector<std::string> numbers;
    for (const std::string& line : Starting(lines, prefix)) {
      const std::string rest = line.substr(prefix.size());
      // An empty end keeps the whole remainder; otherwise the text is cut at the first end, so
      // "100001 abc" with a space as end gives "100001".
      numbers.push_back(end.empty() ? rest : rest.substr(0, rest.find(end)));
    }
    return numbers;
  };
  std::vector<std::string> added;
  for (const std::string& line : Starting(lines, "Nowa Inwestycja, Nr petli :")) {
    // The instrument's number is the last word of the line.
    added.push_back(line.substr(line.rfind(' ') + 1));
  }
  EXPECT_EQ(added, (std::vector<std::string>{"100006", "100007", "100009"}));
  // 100004 and 100008 are absent because they are linked and have no quotes, which leaves 7 of the
  // 9 instruments.
  const std::vector<std::string> behind = {"100001", "100002", "100003", "100005",
                                           "100006", "100007", "100009"};
  EXPECT_EQ(numbersAfter("Nazwa : ", " "), behind);
  EXPECT_EQ(numbersAfter("Do Listy pobran : ", ""), behind);
  const auto count = Starting(lines, "Get.Count : ");
  ASSERT_EQ(count.size(), 1u);
  EXPECT_EQ(count[0], "Get.Count : 10");
  // The final list holds the 3 new instruments and then the 7 behind, 10 in all as the count says.
  // A new instrument therefore appears in it twice.
  std::vector<std::string> list = {"100006", "100007", "100009"};
  list.insert(list.end(), behind.begin(), behind.end());
  std::vector<std::string> listed;
  for (const std::string& line : Starting(lines, "Get.Count[")) {
    listed.push_back(line.substr(line.find('=') + 1));
  }
  EXPECT_EQ(listed, list);
  // Every fourth instrument is linked and has no quotes of its own.
  EXPECT_EQ(Starting(lines, "Index_Z_Serwera : ").size(), 7u);
}

TEST_F(DownloaderTest, TheEndHandlerRunsOnTheMainThreadAfterTheLastLine) {
  StartServer({"--groups", "1"});
  SyncAndTickAll();
  StoreChosenGroups(Context(), choices_);
  TPobieracz worker(Settings(true), main_, &progress_, &wizardDb_);
  std::string lastLine;
  bool onMain = false;
  worker.SetEndHandler([&] {
    onMain = std::this_thread::get_id() == mainId_;
    // The log is read inside the handler, so the thread's closing line must already be in the file
    // when the handler runs; reading it after RunUntil would not prove that order.
    lastLine = testing::DownloadLogLines(Host(worker.LogPath())).back();
  });
  worker.Start();
  main_.RunUntil([&] { return worker.Ended(); });
  EXPECT_TRUE(onMain);
  EXPECT_EQ(lastLine.rfind("</P>Thread ", 0), 0u);
  // The last progress figure reached the bar.
  EXPECT_GT(progress_.progressMax, 0);
  EXPECT_EQ(progress_.progressPosition, progress_.progressMax);
}

// A progress sink that counts the progress positions that reached it.
class CountingProgress : public MemoryDownloadProgress {
 public:
  // Counts the call and then passes it on, so the base class still keeps the latest position for
  // the checks.
  void SetProgressPosition(int32_t position) override {
    ++positions;
    MemoryDownloadProgress::SetProgressPosition(position);
  }
  int positions = 0;
};

TEST_F(DownloaderTest, ProgressCrossesToTheMainThreadAtMostEvery50MsPlusTheLast) {
  StartServer({"--groups", "1", "--instruments", "100", "--days", "1500"});
  SyncAndTickAll();
  StoreChosenGroups(Context(), choices_);
  CountingProgress window;
  // The rows were put into progress_, but the worker reports to window, which needs the same rows
  // to find its group.
  window.rows = progress_.rows;
  const auto start = std::chrono::steady_clock::now();
  TPobieracz worker(Settings(false), main_, &window, &wizardDb_);
  worker.Start();
  main_.RunUntil([&] { return worker.Ended(); });
  // The time covers the worker's whole run, of which the transfer is only a part, so the limit
  // drawn from it is never too tight.
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - start);
  // The archive is fetched once more, after the timing, to learn its exact size.
  const std::string archive = ServerArchive("Akcje");
  ASSERT_GT(archive.size(), 300000u);  // many pieces arrive
  EXPECT_EQ(window.progressMax, static_cast<int32_t>(archive.size()));
  EXPECT_EQ(window.progressPosition, window.progressMax);
  EXPECT_GE(window.positions, 1);
  // With an interval of 50 ms, a run of 420 ms allows 420 / 50 + 2 = 10 positions. The 2 makes
  // room for the remainder the division drops and for the last position, which is sent whatever
  // the interval.
  EXPECT_LE(window.positions, elapsed.count() / kProgressInterval.count() + 2);
}

TEST_F(DownloaderTest, AGroupNameThatLeavesTheDataFolderIsRefused) {
  StartServer({"--groups", "1"});
  SyncAndTickAll();
  StoreChosenGroups(Context(), choices_);
  // The row goes straight into the table the worker reads, next to the ticked group. Taken from
  // the Data folder, this name leads to the neighbouring Settings folder, where settings.db lies.
  db::WykonajSQL(wizardDb_, "Insert Into LstGrp (Name, G3, WL) Values ('..\\Settings', 'x', 1)");
  const std::vector<std::string> lines = RunWorker(Settings(false));
  EXPECT_EQ(Starting(lines, "EXCEPT Line 4889: Niedozwolona nazwa grupy : ..\\Settings").size(),
            1u);
  // The refusal ends only that group; the ordinary one is still downloaded.
  EXPECT_EQ(Starting(lines, "EXCEPT Line 4889: Pobrałem Wszystkie").size(), 1u);
  EXPECT_FALSE(fs::exists(Host(std::string(testing::kDataDir) + "Settings\\data.db")));
}

// Windows takes names that differ only in letter case for one folder: of
// two such groups the first (in the loop's order) is built and the second
// fails with its own outcome instead of overwriting the first's data.db. A
// name Windows refuses for a folder fails as well, and no folder is made of
// it.
TEST_F(DownloaderTest, GroupsSharingAFolderOrNamedAsWindowsRefusesFailByName) {
  const std::vector<std::string> clashing = {"Akcje", "AKCJE", "Fundusze", "fundusze"};
  const std::vector<std::string> refused = {"CON",     "NUL",     "COM1",   "LPT9",
                                            "AUX.txt", "Waluty.", "Złoto ", "Co?"};
  std::vector<std::string> args = {"--groups", std::to_string(clashing.size() + refused.size())};
  for (const auto* names : {&clashing, &refused}) {
    for (const std::string& name : *names) args.insert(args.end(), {"--group-name", name});
  }
  StartServer(args);
  SyncAndTickAll();
  StoreChosenGroups(Context(), choices_);
  const std::vector<std::string> lines = RunWorker(Settings(false));

  // In the loop's order (by name) "AKCJE" comes before "Akcje".
  EXPECT_EQ(Starting(lines, "EXCEPT Line 4889: Pobrałem Wszystkie").size(), 2u);
  EXPECT_EQ(
      Starting(lines, std::string("EXCEPT Line 4889: ") + kOutcomeNameClash + " : Akcje = AKCJE")
          .size(),
      1u);
  EXPECT_EQ(Starting(lines, std::string("EXCEPT Line 4889: ") + kOutcomeNameClash +
                                " : fundusze = Fundusze")
                .size(),
            1u);
  for (const std::string& name : refused) {
    EXPECT_EQ(Starting(lines, "EXCEPT Line 4889: Niedozwolona nazwa grupy : " + name).size(), 1u)
        << name;
  }
  EXPECT_EQ(ReadHostFile(DataDb("AKCJE")), ExpectedDataDb("AKCJE"));
  EXPECT_EQ(ReadHostFile(DataDb("Fundusze")), ExpectedDataDb("Fundusze"));
  std::vector<std::string> folders;
  for (const auto& entry : fs::directory_iterator(Host(std::string(testing::kDataDir) + "Data"))) {
    folders.push_back(entry.path().filename().string());
  }
  std::sort(folders.begin(), folders.end());
  EXPECT_EQ(folders, (std::vector<std::string>{"AKCJE", "Fundusze"}));
  for (const auto& row : progress_.rows) {
    const bool built = row.caption == "AKCJE" || row.caption == "Fundusze";
    EXPECT_EQ(row.icon, built ? kIconDone : kIconFailed) << row.caption;
  }
}

}  // namespace
}  // namespace kestrova::net
