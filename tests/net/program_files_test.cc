// The program files against the real demo data server publishing a folder
// of components: the file list, the two passes of the walk, kept copies,
// unmanaged rows, the installer start, damaged downloads and archive entry
// names that would leave their folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "db/statements.h"
#include "download_fixture.h"
#include "net/component_unpack.h"
#include "net/program_files.h"
#include "platform/host_program_runner.h"
#include "platform/md5.h"

namespace kestrova::net {
namespace {

namespace fs = std::filesystem;
using testing::DownloadFixture;
using testing::kDataDir;
using testing::kInstallDir;
using testing::ReadHostFile;

// Drives the download of program files from a server that publishes three small components, and
// checks what lands on disk, in the tables, in the window's rows and in the server's log. A test
// starts the server, has the file list stored in FileVer, often edits those rows to set up its
// case, and then runs the two passes. The order matters, since the passes work from the stored
// rows. Two further tests need no server: they check which archive entry names are accepted and
// what unpacking does with a bad one.
class ProgramFilesTest : public ::testing::Test, public DownloadFixture {
 protected:
  ProgramFilesTest() : programsScope_(Programs()) {
    components_ = machine_.Path() / "components";
    fs::create_directories(components_);
    std::ofstream(components_ / "Licencja.txt") << "Umowa licencyjna";
    std::ofstream(components_ / "dane.cfg") << "konfiguracja";
    // A real executable, so that the test can check the execute permission after unpacking. With
    // the two text files it makes the three rows that the counts below expect.
    fs::copy_file("/bin/true", components_ / "Kestro.exe");
  }
  platform::Facilities Programs() {
    platform::Facilities f;
    f.programs = &runner_;
    return f;
  }
  void Start(std::vector<std::string> args = {}) {
    // The folder goes in front of the test's own options, so Start({"--fault", x}) runs the server
    // with --components, the folder, --fault, x.
    args.insert(args.begin(), {"--components", components_.string()});
    StartServer(args);
  }
  // The log covers the server's whole life, so a test that asks about one step must compare the
  // counts before and after it.
  int Requests(const std::string& path) {
    int n = 0;
    for (const auto& r : Server().Log()) n += r.Get("path") == path;
    return n;
  }
  // The installation's pass, the rows it asks for, then the download pass.
  std::vector<std::string> BothPasses() {
    // The rows must be added between the passes, because the second one reports its progress in
    // them. What the second pass puts in its list is dropped; callers get the names found missing
    // or outdated by the first.
    std::vector<std::string> needed;
    SprawdzPliki(Context(), false, needed);
    for (const auto& zip : needed) window_.AddDownloadRow(zip, "Oczekuję...");
    std::vector<std::string> unused;
    SprawdzPliki(Context(), true, unused);
    return needed;
  }

  fs::path components_;
  // Must stay declared before programsScope_: Programs() hands out the address of runner_, and
  // members are built in this order and destroyed in reverse, so the pointer is valid for as long
  // as the scope holds it.
  platform::FakeProgramRunner runner_;
  platform::ScopedFacilities programsScope_;
};

// The program file list is stored in one transaction, and FileVer is read
// by name through its index.
TEST_F(ProgramFilesTest, TheFileListIsStoredInOneTransaction) {
  Start();
  {
    // Three rows stored one by one in autocommit mode would give three commits; a count of 1 shows
    // that they share a transaction.
    testing::CommitCounter counter(wizardDb_);
    ASSERT_TRUE(PobierzListePlikow(Context()));
    EXPECT_EQ(Value("Select count(*) From FileVer"), "3");
    EXPECT_EQ(counter.Commits(), 1);
  }
  // EXPLAIN QUERY PLAN describes the statement without running it, so no row is deleted. The plan
  // names an index if the search uses one, while a full scan would leave the name out.
  db::TSQLiteTable explained(wizardDb_, "EXPLAIN QUERY PLAN Delete From FileVer Where Nazwa=?1",
                             {"Kestro.exe"});
  std::string detail;
  for (; !explained.Eof(); explained.Next()) detail += explained.FieldAsString("detail") + ";";
  EXPECT_NE(detail.find("IDX_FILEVER"), std::string::npos) << detail;
}

TEST_F(ProgramFilesTest, MissingFilesAreDownloadedKeptAndPutInTheirDirectories) {
  Start();
  ASSERT_TRUE(PobierzListePlikow(Context()));
  EXPECT_EQ(Value("Select count(*) From FileVer"), "3");
  const std::vector<std::string> needed = BothPasses();
  EXPECT_EQ(needed.size(), 3u);
  EXPECT_EQ(ReadHostFile(Host(std::string(kInstallDir) + "Licencja.txt")), "Umowa licencyjna");
  EXPECT_EQ(ReadHostFile(Host(std::string(kDataDir) + "dane.cfg")), "konfiguracja");
  const fs::path exe = Host(std::string(kInstallDir) + "Kestro.exe");
  ASSERT_TRUE(fs::exists(exe));
  EXPECT_NE(fs::status(exe).permissions() & fs::perms::owner_exec, fs::perms::none);
  for (const auto& row : window_.downloads) {
    EXPECT_EQ(row.icon, kIconDone) << row.caption;
    EXPECT_EQ(row.text, "Zakończono");
  }
  EXPECT_EQ(Value("Select count(*) From Pobrane"), "3");
  // The kept archive is filed under the row's Wersja and not under the file's name.
  const std::string wersja = Value("Select Wersja From FileVer Where Nazwa='dane.cfg'");
  EXPECT_TRUE(fs::exists(Host(std::string(kDataDir) + "Pobrane\\" + wersja)));
  EXPECT_FALSE(fs::exists(Host(std::string(kDataDir) + "dane_cfg.zip")));  // no work copy left

  // A file lost later comes back from its kept copy, without a request.
  fs::remove(Host(std::string(kDataDir) + "dane.cfg"));
  const int before = Requests(kComponentPath);
  std::vector<std::string> again;
  // The first pass is enough here: it restores the file from the kept copy itself and so asks for
  // nothing.
  SprawdzPliki(Context(), false, again);
  EXPECT_TRUE(again.empty());
  EXPECT_EQ(Requests(kComponentPath), before);
  EXPECT_EQ(ReadHostFile(Host(std::string(kDataDir) + "dane.cfg")), "konfiguracja");
  EXPECT_EQ(Value("Select count(*) From Pobrane"), "3");
  EXPECT_TRUE(runner_.calls.empty());
}

TEST_F(ProgramFilesTest, UnmanagedRowsAreNeitherComparedNorFetched) {
  Start();
  ASSERT_TRUE(PobierzListePlikow(Context()));
  // MD '0' takes a row out of both passes. Later tests use the same value to narrow a run down to
  // one file.
  db::WykonajSQL(wizardDb_, "Update FileVer SET MD='0'");
  EXPECT_TRUE(BothPasses().empty());
  EXPECT_EQ(Requests(kComponentPath), 0);
}

TEST_F(ProgramFilesTest, AnInstallerArchiveStartsItsProgramAfterTheDownload) {
  Start();
  ASSERT_TRUE(PobierzListePlikow(Context()));
  // With Wersja '1' the downloaded archive is treated as an installer, whose program is started.
  // The file is missing at first, which leads to install.exe; once an old version is in place, it
  // is update.exe.
  db::WykonajSQL(wizardDb_, "Update FileVer SET Wersja='1' Where Nazwa='Kestro.exe'");
  db::WykonajSQL(wizardDb_, "Update FileVer SET MD='0' Where Nazwa<>'Kestro.exe'");
  BothPasses();
  ASSERT_EQ(runner_.calls.size(), 1u);
  EXPECT_EQ(runner_.calls[0].what, "open");
  EXPECT_EQ(runner_.calls[0].commandOrTarget, std::string(kDataDir) + "install.exe");
  EXPECT_EQ(runner_.calls[0].parameters, std::string("\"") + kDataDir + "\"");

  // An outdated file: "update.exe"; a file that does not match its MD after
  // the download starts nothing.
  std::ofstream(Host(std::string(kInstallDir) + "Kestro.exe")) << "stara wersja";
  // BothPasses appends its rows, so those of the last round are cleared first. The runner's calls
  // are left to add up, which is why the expected sizes go 1, 2 and then still 2.
  window_.downloads.clear();
  BothPasses();
  ASSERT_EQ(runner_.calls.size(), 2u);
  EXPECT_EQ(runner_.calls[1].commandOrTarget, std::string(kDataDir) + "update.exe");
  db::WykonajSQL(wizardDb_, "Update FileVer SET MD='00000000000000000000000000000000'");
  window_.downloads.clear();
  BothPasses();
  EXPECT_EQ(runner_.calls.size(), 2u);
}

TEST_F(ProgramFilesTest, ADamagedDownloadIsNeitherKeptNorUnpacked) {
  // The fault is set for eight requests, more than the four attempts counted below, so no attempt
  // can get through.
  Start({"--fault", "get_zip.php=drop*8"});
  ASSERT_TRUE(PobierzListePlikow(Context()));
  db::WykonajSQL(wizardDb_, "Update FileVer SET MD='0' Where Nazwa<>'dane.cfg'");
  BothPasses();
  EXPECT_EQ(Requests(kComponentPath), 4);
  EXPECT_FALSE(fs::exists(Host(std::string(kDataDir) + "dane.cfg")));
  ASSERT_EQ(window_.downloads.size(), 1u);
  // The icon is what tells failure from success; the text reads the same after both.
  EXPECT_EQ(window_.downloads[0].icon, kIconFailed);
  EXPECT_EQ(window_.downloads[0].text, "Zakończono");
  EXPECT_TRUE(fs::is_empty(Host(std::string(kDataDir) + "Pobrane")));
  EXPECT_EQ(Value("Select count(*) From Pobrane"), "0");
}

TEST_F(ProgramFilesTest, AnArchiveThatIsNotTheListedOneCountsAsAFailedAttempt) {
  Start();
  ASSERT_TRUE(PobierzListePlikow(Context()));
  db::WykonajSQL(wizardDb_, "Update FileVer SET MD='0' Where Nazwa<>'dane.cfg'");
  // Here the replies arrive undamaged. Changing Wersja after the list was stored makes the archive
  // differ from what its row promises, and that uses up the same four attempts as a broken
  // transfer.
  db::WykonajSQL(wizardDb_, "Update FileVer SET Wersja='0123456789ABCDEF0123456789ABCDEF'");
  BothPasses();
  EXPECT_EQ(Requests(kComponentPath), 4);
  EXPECT_FALSE(fs::exists(Host(std::string(kDataDir) + "dane.cfg")));
  ASSERT_EQ(window_.downloads.size(), 1u);
  EXPECT_EQ(window_.downloads[0].icon, kIconFailed);
  EXPECT_TRUE(fs::is_empty(Host(std::string(kDataDir) + "Pobrane")));
}

TEST_F(ProgramFilesTest, AListReplyWithAMessageLeavesFileVerAsItWas) {
  Start({"--fault", "LstFilesUTF.php=msg"});
  // True does not mean that rows arrived: a reply carrying a message also returns true and stores
  // nothing.
  EXPECT_TRUE(PobierzListePlikow(Context()));
  EXPECT_EQ(Value("Select count(*) From FileVer"), "0");
}

TEST(ComponentEntryNames, OnlyNamesBelowTheTargetPass) {
  struct Case {
    const char* name;
    bool safe;
  };
  // "a/../../b" enters a, returns to the target and then climbs above it. "c:x.exe" names a drive
  // even without a slash. "./x" would stay inside but is refused too, so the rule is stricter than
  // staying below the target.
  for (const Case& c : {Case{"Kestro.exe", true}, Case{"pomoc/rozdzial 1.html", true},
                        Case{"../evil.exe", false}, Case{"a/../../b", false},
                        Case{"/etc/passwd", false}, Case{"\\Windows\\x.dll", false},
                        Case{"C:/x.exe", false}, Case{"c:x.exe", false}, Case{"", false},
                        Case{"./x", false}}) {
    EXPECT_EQ(IsSafeEntryName(c.name), c.safe) << c.name;
  }
}

TEST(ComponentEntryNames, AnArchiveWithAnEscapingEntryWritesNothingOutside) {
  testing::TempDir dir;
  fs::create_directories(dir.Path() / "drive_c");
  // UseRoot returns the former root, which the last line puts back so that later tests do not
  // resolve paths in this deleted folder.
  const fs::path oldRoot = platform::Machine::UseRoot(dir.Path());
  // Python's zipfile stores entry names as given, which makes it easy to write one with "..".
  const std::string script =
      "import zipfile\n"
      "with zipfile.ZipFile('" + (dir.Path() / "a.zip").string() + "', 'w') as z:\n"
      "    z.writestr('dobry.txt', 'ok')\n"
      "    z.writestr('../../zly.txt', 'zly')\n";
  std::ofstream(dir.Path() / "make.py") << script;
  ASSERT_EQ(std::system(("python3 '" + (dir.Path() / "make.py").string() + "'").c_str()), 0);
  const std::string zip = ReadHostFile(dir.Path() / "a.zip");
  fs::create_directories(platform::HostPath("C:\\Cel"));
  // Entries are written as they are reached, so dobry.txt is already there when the second name
  // throws; a caller must expect a partly filled folder. C:\Cel is drive_c/Cel on the host, so
  // "../../zly.txt" would land beside drive_c, the first place checked below.
  EXPECT_THROW(UnpackComponent(zip, "C:\\Cel\\"), std::runtime_error);
  EXPECT_TRUE(fs::exists(platform::HostPath("C:\\Cel\\dobry.txt")));
  EXPECT_FALSE(fs::exists(dir.Path() / "zly.txt"));
  EXPECT_FALSE(fs::exists(dir.Path() / "drive_c" / "zly.txt"));
  platform::Machine::UseRoot(oldRoot);
}

}  // namespace
}  // namespace kestrova::net
