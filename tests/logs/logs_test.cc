#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "logs/download_log.h"
#include "logs/install_log.h"
#include "logs/worker_log.h"
#include "platform/machine.h"
#include "platform/main_thread.h"
#include "platform/run_incidents.h"
#include "platform/text_encoding.h"
#include "platform/user_locale.h"
#include "support/host_files.h"

namespace kestrova::logs {
namespace {
namespace fs = std::filesystem;

class LogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test's name keeps the folders of different tests apart. The seed can be the same from
    // run to run, so a folder left by an earlier run is removed before the new one is made.
    root_ = fs::temp_directory_path() /
            ("kv-logs-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_ / "drive_c" / "ProgramData" / "Kestrova" / "Log");
    // UseRoot hands back the root it replaces, and TearDown needs that value to put the former
    // root in place again.
    oldRoot_ = platform::Machine::UseRoot(root_);
    platform::UserLocale polish;
    polish.longTimeFormat = "%H:%M:%S";
    polish.decimalSeparator = ",";
    platform::SetUserLocale(polish);
  }
  void TearDown() override {
    // The root is switched back first, so Machine no longer points at the folder when it is
    // deleted.
    platform::Machine::UseRoot(oldRoot_);
    fs::remove_all(root_);
  }
  static std::string ReadBytes(const fs::path& p) { return testing_support::ReadHostFile(p); }

  fs::path root_, oldRoot_;
};

TEST_F(LogsTest, InstallLogStartsWithTitleAndSavesCp1250WithCrLf) {
  InstallLog log;
  // A new log already holds two lines, the title and a blank one, which is why the saved bytes
  // below show two CR LF pairs after the title.
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0], "Instalacja Kestrova PRO");
  EXPECT_EQ(log.Lines()[1], "");
  log.Append("Bląd odczytu danych z rejestru");
  ASSERT_TRUE(log.SaveTo("C:\\ProgramData\\Kestrova\\install.log"));
  std::string bytes = ReadBytes(root_ / "drive_c/ProgramData/Kestrova/install.log");
  // In code page 1250 the letter ą is the single byte B9. The literal is split after it because
  // the next letter, d, is a hex digit and would otherwise be read as part of the \x escape.
  EXPECT_EQ(bytes,
            "Instalacja Kestrova PRO\r\n\r\nBl\xB9"
            "d odczytu danych z rejestru\r\n");

  // Saving again replaces the file whole.
  InstallLog shorter;
  // Other letter case and forward slashes must still reach the file saved above. As this log is
  // shorter, an exact match also proves that no tail of the longer text is left.
  ASSERT_TRUE(shorter.SaveTo("c:/programdata/KESTROVA/install.log"));
  EXPECT_EQ(ReadBytes(root_ / "drive_c/ProgramData/Kestrova/install.log"),
            "Instalacja Kestrova PRO\r\n\r\n");
}

// The run's incidents (a hive that stayed locked, a full disk), met on any
// thread by the layers below, are written to the install log once each, at
// the next line the main thread writes or when the driver asks before saving.
TEST_F(LogsTest, TheRunsIncidentsReachTheInstallLogOnceEach) {
  platform::RunIncidents incidents;
  const platform::ScopedRunIncidents boundIncidents(incidents);
  InstallLog log(&incidents);
  // Clearing the lines drops the title and the blank line, so the comparison below sees just the
  // incidents and steps.
  log.SetLines({});
  platform::ReportIncident(platform::Incident::RegistryLocked, "/m/registry/machine.reg");
  // The binding made on the test's thread also has to serve this one. The join puts the second
  // report in the record before the log's next line is written.
  std::thread([] {
    platform::ReportIncident(platform::Incident::DiskFull, "zapis pliku: No space left on device");
  }).join();
  // Both pending incidents go in ahead of this step, in the order they were reported. The free
  // function on the next line finds nothing new and adds its step alone, which makes four lines.
  log.DopiszLog("Krok");
  DopiszLog(&log, "Krok");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             std::string(kRegistryLockedLine) + "/m/registry/machine.reg",
                             std::string(kDiskFullLine) + "zapis pliku: No space left on device",
                             "Krok", "Krok"}));
  log.LogRunIncidents();
  EXPECT_EQ(log.Lines().size(), 4u);

  // The next run keeps its own record: its log names only its incidents.
  platform::RunIncidents next;
  // This binding is made while the earlier one is still in scope and takes over from it: the
  // report below goes to next, and the first record keeps its own disk detail.
  const platform::ScopedRunIncidents boundNext(next);
  InstallLog nextLog(&next);
  platform::ReportIncident(platform::Incident::DiskFull, "baza danych: database or disk is full");
  nextLog.LogRunIncidents();
  nextLog.LogRunIncidents();
  EXPECT_EQ(nextLog.Lines(),
            (std::vector<std::string>{
                "Instalacja Kestrova PRO", "",
                std::string(kDiskFullLine) + "baza danych: database or disk is full"}));
  EXPECT_EQ(log.Lines().size(), 4u);
  EXPECT_EQ(incidents.Detail(platform::Incident::DiskFull), "zapis pliku: No space left on device");
}

// Each run writes into the log it hands its steps: two runs' logs keep
// their own lines and incidents, and a step given no log (a program that
// keeps none) writes nowhere.
TEST_F(LogsTest, LinesGoToTheLogTheyAreHanded) {
  DopiszLog(nullptr, "bez przebiegu");
  platform::RunIncidents incidents;
  // Reported straight to the record, with no ScopedRunIncidents. The log that was given this
  // record writes it before its first step; the second log has no record and shows just its own
  // line.
  incidents.Report(platform::Incident::DiskFull, "zapis pliku");
  InstallLog first(&incidents);
  InstallLog second;
  DopiszLog(&first, "pierwszy");
  DopiszLog(&second, "drugi");
  DopiszLog(&first, "trzeci");
  EXPECT_EQ(second.Lines(), (std::vector<std::string>{"Instalacja Kestrova PRO", "", "drugi"}));
  EXPECT_EQ(first.Lines(), (std::vector<std::string>{"Instalacja Kestrova PRO", "",
                                                     std::string(kDiskFullLine) + "zapis pliku",
                                                     "pierwszy", "trzeci"}));
}

TEST_F(LogsTest, InstallLogSaveLeavesOnlyTheLogInItsFolder) {
  InstallLog log;
  ASSERT_TRUE(log.SaveTo("C:\\ProgramData\\Kestrova\\install.log"));
  // The second save meets an existing file. The folder must then hold the Log folder from SetUp
  // and the saved file, with no temporary file beside them.
  ASSERT_TRUE(log.SaveTo("C:\\ProgramData\\Kestrova\\install.log"));
  EXPECT_EQ(testing_support::FolderNames(root_ / "drive_c/ProgramData/Kestrova"),
            (std::vector<std::string>{"Log", "install.log"}));
}

TEST_F(LogsTest, InstallLogToAMissingFolderReportsFailure) {
  InstallLog log;
  // SetUp makes no such folder, and SaveTo reports that with false instead of making it.
  EXPECT_FALSE(log.SaveTo("C:\\Nowhere\\install.log"));
}

TEST_F(LogsTest, DownloadLogIndentsSectionsAndStampsEveryLine) {
  platform::QueuedMainThread mainThread;
  const std::string path = "C:\\ProgramData\\Kestrova\\Log\\Install_20200317_120839.xml";
  DownloadLog log(path, mainThread);
  // Written from a second thread, as the downloader does; the main thread writes the file.
  bool done = false;
  std::thread worker([&] {
    log.Write("<P>PobierzLstInw");
    log.Write("Pobieram grupę");
    log.Write("</P>PobierzLstInw");
    log.Write("<P>Outer");
    log.Write("</P>X<P>Y");  // closes and opens: one step less, depth unchanged
    log.Write("inner");
    log.Write("</P>Outer");
    done = true;
  });
  // The test's thread plays the main thread here and does the queued work until the worker has set
  // done. The join comes after that.
  mainThread.RunUntil([&] { return done; });
  worker.join();
  EXPECT_EQ(log.Depth(), 0);

  std::string bytes =
      ReadBytes(root_ / "drive_c/ProgramData/Kestrova/Log/Install_20200317_120839.xml");
  std::vector<std::string> lines;
  // Cuts the bytes at each CR LF and steps over both characters. Text after the last CR LF fails
  // the assertion, so a cut-off final line can't slip through.
  for (size_t start = 0; start < bytes.size();) {
    size_t end = bytes.find("\r\n", start);
    ASSERT_NE(end, std::string::npos) << "every line ends with CR LF";
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  ASSERT_EQ(lines.size(), 7u);
  const std::regex stamp(R"(^\d{4}-\d{2}-\d{2} \d{2}:\d{2}:\d{2} )");
  // A line gets one tab more than the depth it stands at. Outer is written at depth 0 with one
  // tab, inner at depth 1 with two, and a line that starts with a closing tag steps back before it
  // is written. The byte EA is ę in code page 1250.
  const char* expected[] = {"\t<P>PobierzLstInw", "\t\tPobieram grup\xEA", "\t</P>PobierzLstInw",
                            "\t<P>Outer",         "\t</P>X<P>Y",           "\t\tinner",
                            "\t</P>Outer"};
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(std::regex_search(lines[i], stamp)) << lines[i];
    // The stamp takes 20 characters: 10 for the date, a space, 8 for the time and another space.
    // The tabs start right after it.
    EXPECT_EQ(lines[i].substr(20), expected[i]);
  }
}

TEST_F(LogsTest, ClosingLineAtDepthZeroLeavesDepthZero) {
  platform::QueuedMainThread mainThread;
  DownloadLog log("C:\\ProgramData\\Kestrova\\Log\\x.xml", mainThread);
  // There is no open section to close. The depth stays at 0 instead of going to -1, so the next
  // opening line brings it to 1.
  log.Write("</P>Orphan");
  EXPECT_EQ(log.Depth(), 0);
  log.Write("<P>Next");
  EXPECT_EQ(log.Depth(), 1);
  std::string bytes = ReadBytes(root_ / "drive_c/ProgramData/Kestrova/Log/x.xml");
  EXPECT_NE(bytes.find(" \t</P>Orphan\r\n"), std::string::npos);
  EXPECT_NE(bytes.find(" \t<P>Next\r\n"), std::string::npos);
}

TEST_F(LogsTest, DownloadLogAppendsToAnExistingFileAndDropsLinesItCannotWrite) {
  platform::QueuedMainThread mainThread;
  const auto host = root_ / "drive_c/ProgramData/Kestrova/Log/same.xml";
  // The stream is a temporary, closed at the end of this statement, so its bytes are in the file
  // before the log appends to it.
  std::ofstream(host, std::ios::binary) << "earlier\r\n";
  DownloadLog log("C:\\ProgramData\\Kestrova\\Log\\same.xml", mainThread);
  log.Write("<P>again");
  EXPECT_EQ(ReadBytes(host).rfind("earlier\r\n", 0), 0u);

  // LogDepth belongs to the log: a second writer starts from 0.
  DownloadLog lost("C:\\Missing\\Log\\x.xml", mainThread);
  lost.Write("<P>dropped");  // no folder: dropped silently, depth still counted
  EXPECT_EQ(lost.Depth(), 1);
  EXPECT_EQ(log.Depth(), 1);
  EXPECT_FALSE(fs::exists(root_ / "drive_c/Missing"));
}

TEST_F(LogsTest, LogFileNameHoldsDateAndTimeDigits) {
  std::string name = DownloadLog::NameFor("C:\\ProgramData\\Kestrova\\");
  EXPECT_TRUE(std::regex_match(
      name, std::regex(R"(C:\\ProgramData\\Kestrova\\Log\\Install_\d{8}_\d{6}\.xml)")))
      << name;
}

TEST_F(LogsTest, WorkerLogWritesEachKindUnderItsSetting) {
  platform::QueuedMainThread mainThread;
  struct Case {
    bool detailed, sections;
    // Failures pass under both settings, sections need either one, and details need detailed.
    // Turning on detailed alone therefore brings the section lines too.
    const char* expected;  // which of S(ection), F(ailure), D(etail) reach the file
  } cases[] = {{false, false, "F"}, {false, true, "SF"}, {true, false, "SFD"}, {true, true, "SFD"}};
  int n = 0;
  for (const auto& c : cases) {
    // Each case gets a file of its own, since the download log appends and lines of an earlier
    // case would be found again.
    std::string file = "C:\\ProgramData\\Kestrova\\Log\\w" + std::to_string(n++) + ".xml";
    DownloadLog writer(file, mainThread);
    WorkerLog log(&writer, c.detailed, c.sections);
    log.Section("<P>S");
    log.Failure("EXCEPT F");
    log.Detail("D");
    log.Section("</P>S");
    std::string bytes = ReadBytes(platform::HostPath(file));
    std::string seen;
    if (bytes.find("<P>S") != std::string::npos) seen += "S";
    if (bytes.find("EXCEPT F") != std::string::npos) seen += "F";
    // The tab and the line end pin D down as a whole line. It stands inside section S with two
    // tabs, and the search matches from the second.
    if (bytes.find("\tD\r\n") != std::string::npos) seen += "D";
    EXPECT_EQ(seen, c.expected);
  }
}

// What is named is the first report of each kind: the hive that stayed
// locked first, the first write that found the disk full. Later ones of the
// same kind (the same cause, met again) change nothing.
TEST_F(LogsTest, TheInstallLogNamesTheFirstLockedHiveAndTheFirstFullDiskWrite) {
  platform::RunIncidents incidents;
  InstallLog log(&incidents);
  log.SetLines({});
  incidents.Report(platform::Incident::RegistryLocked, "/m/registry/machine.reg");
  incidents.Report(platform::Incident::DiskFull, "zapis pliku: data.db");
  incidents.Report(platform::Incident::RegistryLocked, "/m/registry/user.reg");
  incidents.Report(platform::Incident::DiskFull, "zapis pliku: install.log");
  // Four reports become two lines, because the record keeps the first detail of each kind and the
  // later user.reg and install.log reports leave it as it was.
  log.DopiszLog("Krok");
  EXPECT_EQ(log.Lines(), (std::vector<std::string>{
                             std::string(kRegistryLockedLine) + "/m/registry/machine.reg",
                             std::string(kDiskFullLine) + "zapis pliku: data.db", "Krok"}));
  EXPECT_EQ(incidents.Detail(platform::Incident::DiskFull), "zapis pliku: data.db");
}

}  // namespace
}  // namespace kestrova::logs
