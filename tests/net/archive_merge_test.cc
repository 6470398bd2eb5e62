// The downloader's routines on a group's quote file: building it safely,
// reading its index back, and copying the index into Indeks.
#include "net/archive_merge.h"

#include <gtest/gtest.h>

#include <thread>

#include "base/dates.h"
#include "db/query_table.h"
#include "db/quote_test_archives.h"
#include "db/quote_test_log.h"
#include "db/settings_schema.h"
#include "db/sqlite_engine.h"
#include "db/statements.h"
#include "net/index_save.h"
#include "platform/file_mapping.h"
#include "platform/user_locale.h"
#include "support/fakes/recording_user_interaction.h"

namespace kestrova::net {
namespace {

using namespace kestrova::testing;

// Ends with a backslash, since the tests append names such as "Data\\" directly to it.
const char kDataDir[] = "C:\\ProgramData\\Kestrova\\";

// Gives each test a temporary machine and a context of pointers to the fixture's own log, main
// thread and user. The setup sits in the constructor, so the derived fixture further down can
// override SetUp without having to call this one.
class ArchiveMergeTest : public ::testing::Test {
 protected:
  ArchiveMergeTest() : capture_(dir_.Path() / "machine") {
    context_.dataDir = kDataDir;
    context_.log = &capture_.Log();
    context_.mainThread = &mainThread_;
    context_.user = &user_;
    fs::create_directories(Host("C:\\ProgramData\\Kestrova\\Data"));
  }
  static fs::path Host(const std::string& windowsPath) { return platform::HostPath(windowsPath); }
  fs::path DataDb(const std::string& group) {
    return Host(std::string(kDataDir) + "Data\\" + group + "\\data.db");
  }
  // Two instruments, 300 and 301, with the same records. The kind decides how much room an
  // instrument takes in data.db: the tests expect 292200 bytes each for Extended and 58440 for
  // Ordinary, a fifth of that.
  Bytes ValidArchive(db::RecordKind kind) {
    Bytes records = kind == db::RecordKind::Extended ? ExtendedRecord(14, 1, 2, 3, 44, 5)
                                                     : OrdinaryRecord(14, 44);
    return MakeArchive(dir_.Path() / "work", ZipMaker::ZipCommand, ZipMethod::Deflated,
                       {{"G/300.txt", records}, {"G/301.txt", records}});
  }
  Bytes DamagedArchive() {
    Bytes zip = MakeArchive(dir_.Path() / "work", ZipMaker::PythonZipfile, ZipMethod::Deflated,
                            {{"G/300.txt", Bytes(60000, 7)}});
    // Inverts all eight bits of one byte about a third of the way in. The file keeps its length
    // and its opening signature, so it still looks like an archive and the build has to fail
    // later, while reading it.
    zip[zip.size() / 3] ^= 0xFF;
    return zip;
  }

  // Must stay declared before capture_: members are built in declaration order, and the
  // constructor passes dir_.Path() to capture_. It is also destroyed last, after the members that
  // use the folder.
  TempDir dir_{"merge"};
  LogCapture capture_;
  platform::QueuedMainThread mainThread_;
  platform::RecordingUserInteraction user_;
  ArchiveMergeContext context_;
};

TEST_F(ArchiveMergeTest, BuildsTheGroupsDataDbWithItsLogLines) {
  // AktualizujNew is given a group folder that already exists. ReplaceGroupData makes the folder
  // itself, as the Obligacje group further down shows.
  fs::create_directories(DataDb("Akcje").parent_path());
  db::ArchiveIndex image;
  ASSERT_TRUE(AktualizujNew(context_, image, "Akcje", ValidArchive(db::RecordKind::Extended)));
  // The index takes 172032 bytes and is followed by one block for each instrument: 172032 + 2 *
  // 292200 = 756432.
  EXPECT_EQ(fs::file_size(DataDb("Akcje")), 172032u + 2 * 292200u);
  EXPECT_FALSE(fs::exists(DataDb("Akcje").string() + ".new"));
  EXPECT_TRUE(fs::is_directory(Host(std::string(kDataDir) + "Temp")));
  std::vector<std::string> lines = capture_.Lines();
  // Guards the indexing below, which reads the second line and the last but one.
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines.front(), "<P>AktualizujNew");
  EXPECT_EQ(lines[1], "<P>------------------------- FILE MAPING ----------------------------");
  EXPECT_EQ(lines[lines.size() - 2],
            "</P>------------------------- FILE MAPING ----------------------------");
  EXPECT_EQ(lines.back().rfind("</P>AktualizujNew", 0), 0u);
  EXPECT_EQ(lines.back().back(), 's');
  // "</P>AktualizujNew" has 17 characters, so index 17 is the first one after the name, where the
  // time follows at once.
  EXPECT_NE(lines.back()[17], ' ');  // no blank before the milliseconds
  EXPECT_TRUE(capture_.LinesStartingWith("EXCEPT").empty());
}

TEST_F(ArchiveMergeTest, AFailedBuildLeavesTheOldDataDbAsItWas) {
  // The index of this first build isn't needed, so a temporary takes it; it lives until the whole
  // call has returned.
  ASSERT_TRUE(ReplaceGroupData(context_, *std::make_unique<db::ArchiveIndex>(), "Fundusze",
                               ValidArchive(db::RecordKind::Ordinary)));
  const Bytes before = ReadAll(DataDb("Fundusze"));
  // A successful ReplaceGroupData clears other files out of the group's folder. This one shows
  // that a failed build removes nothing.
  WriteAll(DataDb("Fundusze").parent_path() / "notatki.txt", {'x'});

  db::ArchiveIndex image;
  EXPECT_FALSE(AktualizujNew(context_, image, "Fundusze", DamagedArchive()));
  EXPECT_EQ(ReadAll(DataDb("Fundusze")), before);
  EXPECT_FALSE(ReplaceGroupData(context_, image, "Fundusze", DamagedArchive()));
  EXPECT_EQ(ReadAll(DataDb("Fundusze")), before);
  EXPECT_TRUE(fs::exists(DataDb("Fundusze").parent_path() / "notatki.txt"));
  // The two entries are data.db and notatki.txt. An unfinished build file would make three.
  EXPECT_EQ(std::distance(fs::directory_iterator(DataDb("Fundusze").parent_path()),
                          fs::directory_iterator{}),
            2);  // no unfinished file beside it
  // One line from each of the two calls with the damaged archive. The count is taken before the
  // third call below, which may log as well.
  EXPECT_EQ(capture_.LinesStartingWith("EXCEPT Line 3972: ").size(), 2u);
  // Not even an archive: the same.
  EXPECT_FALSE(ReplaceGroupData(context_, image, "Fundusze", Bytes{'E', 'R', 'R'}));
  EXPECT_EQ(ReadAll(DataDb("Fundusze")), before);
}

TEST_F(ArchiveMergeTest, TheRebuildReplacesTheGroupsDataOnlyOnSuccess) {
  const fs::path group = DataDb("NC").parent_path();
  WriteAll(group / "stary.idx", {'1'});
  WriteAll(group / "podkatalog" / "plik.txt", {'2'});
  // Without write permission on the folder, POSIX refuses to remove plik.txt from it for an
  // ordinary user, so the cleanup has to cope with a read-only subfolder.
  fs::permissions(group / "podkatalog", fs::perms::owner_read | fs::perms::owner_exec);
  WriteAll(DataDb("NC"), Bytes(10, 9));
  db::ArchiveIndex image;
  ASSERT_TRUE(ReplaceGroupData(context_, image, "NC", ValidArchive(db::RecordKind::Extended)));
  EXPECT_EQ(fs::file_size(DataDb("NC")), 172032u + 2 * 292200u);
  // The old index file, the subfolder and its contents are gone, and data.db is all that is left.
  EXPECT_EQ(std::distance(fs::directory_iterator(group), fs::directory_iterator{}), 1);
  // Positions count from 0 and follow the archive here, so position 1 holds the second entry,
  // 301.txt.
  EXPECT_EQ(image.Entry(1).number, 301);
  // A group seen for the first time gets its folder.
  EXPECT_TRUE(
      ReplaceGroupData(context_, image, "Obligacje", ValidArchive(db::RecordKind::Ordinary)));
  EXPECT_EQ(fs::file_size(DataDb("Obligacje")), 172032u + 2 * 58440u);
}

TEST_F(ArchiveMergeTest, AnArchiveWithoutEntriesKeepsTheGroupsInstruments) {
  // A ZIP file without entries is just its end record: the signature PK 5 6 and zeros up to 22
  // bytes. It is a well-formed archive, unlike the three bytes ERR used above.
  Bytes empty = {'P', 'K', 5, 6};
  empty.resize(22, 0);
  db::ArchiveIndex image;
  ASSERT_TRUE(
      ReplaceGroupData(context_, image, "Fundusze", ValidArchive(db::RecordKind::Ordinary)));
  const Bytes before = ReadAll(DataDb("Fundusze"));
  db::ArchiveIndex emptied;
  // The archive can be read, yet the call returns false, because accepting it would wipe out the
  // two instruments already in data.db. The log line checked below names that count.
  EXPECT_FALSE(ReplaceGroupData(context_, emptied, "Fundusze", empty));
  EXPECT_EQ(ReadAll(DataDb("Fundusze")), before);
  EXPECT_EQ(capture_
                .LinesStartingWith("EXCEPT Line 3972: archiwum bez wpisów; data.db z 2 "
                                   "instrumentami zostaje bez zmian")
                .size(),
            1u);
  // A group without a data.db yet gets the file without instruments.
  EXPECT_TRUE(ReplaceGroupData(context_, emptied, "Obligacje", empty));
  // With no instruments to lose the same archive is accepted, and the file consists of the index
  // alone.
  EXPECT_EQ(fs::file_size(DataDb("Obligacje")), 172032u);
}

TEST_F(ArchiveMergeTest, ABuildWaitsWhileAnotherProgramBuildsTheGroup) {
  std::error_code ec;
  // A wait of zero seconds means the lock is taken at once or not at all, hence the check of
  // Held(). The unique_ptr lets the other thread choose the moment of release.
  auto other = std::make_unique<platform::NamedMappingLock>(platform::NamedMappingLock::Acquire(
      UpdatesMappingName("Fundusze"), std::chrono::seconds(0), ec));
  ASSERT_TRUE(other->Held());
  std::thread finisher([&] {
    // The pause gives the build below time to start and find the lock taken. With an early release
    // it would have nothing to wait for, and the waiting line would be missing from the log.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    other.reset();
  });
  db::ArchiveIndex image;
  EXPECT_TRUE(
      ReplaceGroupData(context_, image, "Fundusze", ValidArchive(db::RecordKind::Ordinary)));
  finisher.join();
  EXPECT_EQ(fs::file_size(DataDb("Fundusze")), 172032u + 2 * 58440u);
  // The line is written once for the whole wait, and it holds the lock's name, made from the
  // group's name.
  EXPECT_EQ(
      capture_.LinesStartingWith("Czekam na koniec innej budowy danych: UpdatesFundusze").size(),
      1u);
}

TEST_F(ArchiveMergeTest, ADirectoryThatCannotBeMadeShowsTheBoxOnTheMainThread) {
  fs::create_directories(DataDb("Fundusze").parent_path());
  // A plain file under the name Temp makes it impossible to create the folder that the build
  // needs, so the call fails before data.db exists.
  WriteAll(Host(std::string(kDataDir) + "Temp"), {'x'});  // a file where the folder belongs
  db::ArchiveIndex image;
  EXPECT_FALSE(AktualizujNew(context_, image, "Fundusze", ValidArchive(db::RecordKind::Ordinary)));
  ASSERT_EQ(user_.shown.size(), 1u);
  EXPECT_EQ(user_.shown[0].what, "error");
  EXPECT_EQ(user_.shown[0].text, "Cant create directory");
  EXPECT_FALSE(fs::exists(DataDb("Fundusze")));
  std::vector<std::string> lines = capture_.Lines();
  // The opening and closing lines of the section. This failure goes to the user as a box and adds
  // no EXCEPT line.
  ASSERT_EQ(lines.size(), 2u);  // only the section lines
  EXPECT_EQ(lines[0], "<P>AktualizujNew");
}

TEST_F(ArchiveMergeTest, GroupNamesThatLeaveTheirFolderAreRefused) {
  // The name becomes one folder under Data, so separators, a drive colon and the parent folder are
  // refused. An empty name would mean the Data folder itself.
  for (const char* name : {"..", "..\\Settings", "a/b", "C:x", ""}) {
    EXPECT_FALSE(IsSafeGroupName(name)) << name;
    db::ArchiveIndex image;
    EXPECT_FALSE(ReplaceGroupData(context_, image, name, ValidArchive(db::RecordKind::Ordinary)))
        << name;
  }
  // This is where "..\\Settings" would have led: up out of Data and into the folder next to it.
  EXPECT_FALSE(fs::exists(Host(std::string(kDataDir) + "Settings\\data.db")));
  // Spaces, underscores and percent signs are fine in a folder name. SQL gives the last two a
  // meaning of their own in LIKE, which a test below covers.
  for (const char* name : {"Akcje", "Fundusze inwestycyjne", "Indexy_GPW", "50%"}) {
    EXPECT_TRUE(IsSafeGroupName(name)) << name;
  }
}

TEST_F(ArchiveMergeTest, ReadsBackTheIndexOfTheFileOnDisk) {
  db::ArchiveIndex built;
  ASSERT_TRUE(ReplaceGroupData(context_, built, "Akcje", ValidArchive(db::RecordKind::Extended)));
  db::ArchiveIndex read;
  ASSERT_TRUE(CzytajIndexArchiwum(context_, "Akcje", read));
  // Compares just the index part, the first 172032 bytes, as built in memory and as read back from
  // disk.
  EXPECT_EQ(Bytes(read.Bytes(), read.Bytes() + 172032),
            Bytes(built.Bytes(), built.Bytes() + 172032));
  // One section comes from the build and one from the read, so both log their mapping with an
  // opening and a closing line.
  EXPECT_EQ(capture_.LinesStartingWith("<P>------------------------- FILE MAPING").size(), 2u);
  EXPECT_EQ(capture_.LinesStartingWith("</P>------------------------- FILE MAPING").size(), 2u);

  // No data.db yet: false, and nothing in the log.
  const size_t linesBefore = capture_.Lines().size();
  EXPECT_FALSE(CzytajIndexArchiwum(context_, "Brak", read));
  EXPECT_EQ(capture_.Lines().size(), linesBefore);

  // A shorter file reads as zeros beyond its end and stays as it was.
  WriteAll(DataDb("Krotki"), Bytes(10, 0xAB));
  ASSERT_TRUE(CzytajIndexArchiwum(context_, "Krotki", read));
  EXPECT_EQ(fs::file_size(DataDb("Krotki")), 10u);
  // Byte 9 is the last of the ten in the file, and byte 10 is the first one beyond its end. The
  // file size checked above shows that the zeros went into memory and not into the file.
  EXPECT_EQ(read.Bytes()[9], 0xAB);
  EXPECT_EQ(read.Bytes()[10], 0);
}

// Reading a group's index never changes a file: not the group's data.db,
// not a short one, not one a link points to, and not one only readable.
TEST_F(ArchiveMergeTest, ReadingTheIndexNeverChangesAFile) {
  // Lies in the Data folder beside the group folders, so it belongs to no group and can be reached
  // as a data.db through the link alone.
  const fs::path outside = DataDb("Krotki").parent_path().parent_path() / "outside.bin";
  WriteAll(DataDb("Krotki"), Bytes(100, 0x11));
  fs::create_directories(DataDb("Link").parent_path());
  WriteAll(outside, Bytes(20, 0x22));
  fs::create_symlink(outside, DataDb("Link"));
  // Five bytes longer than the index, so the read has to stop at the index's end; 172031 is the
  // last position checked.
  WriteAll(DataDb("Readonly"), Bytes(172032 + 5, 0x33));
  fs::permissions(DataDb("Readonly"), fs::perms::owner_read, fs::perm_options::replace);
  // The times are taken after the files are written and before the reads. Even a write that left
  // the same size would show up as a newer time.
  const auto shortTime = fs::last_write_time(DataDb("Krotki"));
  const auto outsideTime = fs::last_write_time(outside);

  db::ArchiveIndex read;
  EXPECT_TRUE(CzytajIndexArchiwum(context_, "Krotki", read));
  EXPECT_FALSE(CzytajIndexArchiwum(context_, "Link", read));  // never through a link
  ASSERT_TRUE(CzytajIndexArchiwum(context_, "Readonly", read));
  EXPECT_EQ(read.Bytes()[172031], 0x33);

  EXPECT_EQ(fs::file_size(DataDb("Krotki")), 100u);
  EXPECT_EQ(fs::last_write_time(DataDb("Krotki")), shortTime);
  EXPECT_EQ(fs::file_size(outside), 20u);
  EXPECT_EQ(fs::last_write_time(outside), outsideTime);
  EXPECT_EQ(fs::file_size(DataDb("Readonly")), 172037u);
  EXPECT_EQ(fs::status(DataDb("Readonly")).permissions(), fs::perms::owner_read);
}

TEST(IndexValueTextTest, FixedPointWithTheUsersSeparator) {
  platform::UserLocale polish;
  polish.decimalSeparator = ",";
  platform::SetUserLocale(polish);
  // The value counts ten-thousandths: 1234567 is 123.4567, and with two decimals 123,46. At most
  // ten significant digits are shown, so 123456789.1299 gives 123456789,1 and a zero fills the
  // second decimal. From eleven whole digits on the text turns to exponent form. A value that
  // rounds to zero loses its minus sign, as -5 does.
  struct Case {
    int64_t value;
    int decimals;
    const char* text;
  } cases[] = {
      {1234567, 4, "123,4567"},
      {1234567, 2, "123,46"},
      {1234450, 2, "123,45"},  // 123.445: half away from zero
      {1234449, 2, "123,44"},
      {5, 2, "0,00"},
      {-5, 2, "0,00"},
      {-1000000, 2, "-100,00"},
      {0, 4, "0,0000"},
      {12345678901234, 2, "1234567890,00"},     // ten digits leave no room for decimals
      {1234567891299, 2, "123456789,10"},       // the tenth digit is the last one shown
      {99999999999999, 2, "1E10"},              // rounding reaches eleven digits
      {4294967294000000, 2, "4,294967294E11"},  // the largest change there is
      {-4294967294000000, 2, "-4,294967294E11"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IndexValueText(c.value, c.decimals), c.text) << c.value << " / " << c.decimals;
  }
  // The locale is shared by the whole process, so it is put back to the default. The check below
  // then also shows that the separator comes from the locale and isn't fixed to a comma.
  platform::SetUserLocale(platform::UserLocale{});
  EXPECT_EQ(IndexValueText(1234567, 4), "123.4567");
}

// Adds a settings database in the temporary folder to the archive fixture. The tests put rows into
// Indeks and LstGrp, hand ZapiszIndexNew an index built in memory, and read the rows back as one
// text.
class ZapiszIndexNewTest : public ArchiveMergeTest {
 protected:
  void SetUp() override {
    // A failed assertion in SetUp makes GoogleTest skip the test body, so no test goes on without
    // a working engine.
    ASSERT_TRUE(db::EngineUsable());
    db_.SetDatabaseName((dir_.Path() / "settings.db").string());
    db_.CreateDatabase();
    // Has to come after CreateDatabase and before the first insert, since the tests rely on Indeks
    // and LstGrp being there.
    db::SprawdzTabele(db_, nullptr);
    platform::UserLocale polish;
    polish.decimalSeparator = ",";
    platform::SetUserLocale(polish);
  }
  void TearDown() override {
    platform::SetUserLocale(platform::UserLocale{});
    db_.Close();
  }
  // R7 to R10 start as empty texts, so a row that nobody updated reads as "|||" in Summary.
  void AddIndexRow(const std::string& group, int lp, const std::string& g7 = "") {
    ASSERT_TRUE(db::WykonajSQL(db_,
                               "INSERT INTO Indeks (GRP, Lp, G7, R7, R8, R9, R10) "
                               "VALUES (?, ?, ?, '', '', '', '')",
                               {group, int64_t{lp}, g7}));
  }
  void AddGroup(const std::string& name, const std::string& g7) {
    ASSERT_TRUE(db::WykonajSQL(db_, "INSERT INTO LstGrp (Name, G7) VALUES (?, ?)", {name, g7}));
  }
  /// "R9|R10|R7|R8" of the Indeks row of GROUP and LP.
  std::string Summary(const std::string& group, int lp) {
    db::TSQLiteTable t(db_, "SELECT R9, R10, R7, R8 FROM Indeks WHERE GRP = ? AND Lp = ?",
                       {group, int64_t{lp}});
    // Keeps a row that is missing apart from one that was left unchanged, which would give "|||".
    if (t.Eof()) return "no row";
    return t.FieldAsString("R9") + "|" + t.FieldAsString("R10") + "|" + t.FieldAsString("R7") +
           "|" + t.FieldAsString("R8");
  }
  // Puts the entries at positions 0, 1, 2 and so on. An entry numbered 0 ends the used part, so
  // the ones after it are not copied.
  db::ArchiveIndex Image(std::initializer_list<db::ArchiveIndexEntry> entries) {
    db::ArchiveIndex image;
    uint32_t k = 0;
    for (const auto& e : entries) image.SetEntry(k++, e);
    image.SetMark();
    return image;
  }

  db::TDISQLite3Database db_;
};

TEST_F(ZapiszIndexNewTest, CopiesTheSummaryIntoTheGroupsRowsAndTheLinkedOnes) {
  // The 1 in G7 gives this group's last values four decimals, as in 123,4567. The change in R8
  // keeps two: 2345670 is 234.567 and becomes 234,57.
  AddGroup("Fundusze", "1");
  AddIndexRow("Fundusze", 300);
  AddIndexRow("Fundusze", 301);
  AddIndexRow("Fundusze", 303);
  AddIndexRow("Inne", 900, "300");  // linked to instrument 300
  AddIndexRow("Inne", 300);         // same number, other group: untouched
  // Days count from 1899-12-30 as day 0, which is the date shown for instrument 301. Day 32874 is
  // 1990-01-01 and day 43831 is 2020-01-01. The fifth and sixth numbers of an entry don't appear
  // in the summary.
  db::ArchiveIndex image = Image({
      {300, 32877, 43831, 1234567, 1000000, 43830, 2345670},
      {301, 0, 32874, 0, 0, 32874, -1000000},
      {0},  // ends the used part
      {303, 32877, 32877, 10000, 0, 32874, -1000000},
  });
  ZapiszIndexNew(db_, context_, image, "Fundusze");
  EXPECT_EQ(Summary("Fundusze", 300), "1990-01-04|2020-01-01|123,4567|234,57");
  EXPECT_EQ(Summary("Inne", 900), "1990-01-04|2020-01-01|123,4567|234,57");
  EXPECT_EQ(Summary("Inne", 300), "|||");
  EXPECT_EQ(Summary("Fundusze", 301), "1899-12-30|1990-01-01|0,0000|-100,00");
  EXPECT_EQ(Summary("Fundusze", 303), "|||");  // after the entry numbered 0
  EXPECT_EQ(capture_.Lines().front(), "<P>ZapiszIndexNew");
  EXPECT_EQ(capture_.Lines().back(), "</P>ZapiszIndexNew");
  EXPECT_EQ(
      capture_.LinesStartingWith("Zapisałem index dla C:\\ProgramData\\Kestrova\\Data\\Fundusze\\"),
      std::vector<std::string>{"Zapisałem index dla C:\\ProgramData\\Kestrova\\Data\\Fundusze\\"});
  // Instrument 300 takes two updates, one for its own row and one for the row linked to it. The
  // other instruments have other first days, so this prefix leaves them out.
  EXPECT_EQ(capture_.LinesStartingWith("UPDATE Indeks SET R9 = '1990-01-04'").size(), 2u);
  EXPECT_EQ(capture_
                .LinesStartingWith("UPDATE Indeks SET R9 = '1990-01-04', R10 = '2020-01-01', "
                                   "R7 = '123,4567', R8 = '234,57' WHERE GRP = 'Fundusze' AND "
                                   "Lp = '300'")
                .size(),
            1u);
  // The call must leave no transaction open behind it.
  EXPECT_EQ(db_.TransactionDepth(), 0);
}

// The linked rows are those whose G7 equals the instrument's Lp as SQL
// compares them, whatever form the number has in G7; an instrument that no
// G7 names leaves every other row alone.
TEST_F(ZapiszIndexNewTest, LinkedRowsAreFoundWhateverFormTheirG7Has) {
  for (const char* g7 : {"300", "0300", "300.0", "300 "}) {
    SCOPED_TRACE(std::string("G7 '") + g7 + "'");
    // Clears the rows of the previous pass, so a row updated for one form of G7 can't make the
    // next form pass.
    ASSERT_TRUE(db::WykonajSQL(db_, "DELETE FROM Indeks"));
    AddIndexRow("Fundusze", 300);
    AddIndexRow("Fundusze", 301);
    AddIndexRow("Inne", 900, g7);
    AddIndexRow("Inne", 901, "302");
    ZapiszIndexNew(db_, context_,
                   Image({{300, 32877, 43831, 1234567, 1000000, 43830, 2345670},
                          {301, 32877, 32878, 10000, 10000, 32877, 0}}),
                   "Fundusze");
    // No LstGrp row exists for this group, so the last value has two decimals here, 123,46, and
    // not the four of the test above.
    EXPECT_EQ(Summary("Inne", 900), "1990-01-04|2020-01-01|123,46|234,57");
    // Linked to 302, which the index doesn't hold, so the row stays empty.
    EXPECT_EQ(Summary("Inne", 901), "|||");
    EXPECT_EQ(Summary("Fundusze", 301), "1990-01-04|1990-01-05|1,00|0,00");
  }
}

TEST_F(ZapiszIndexNewTest, LastValuesGetTwoDecimalsUnlessTheGroupsG7IsANumber) {
  struct Case {
    // Four decimals need a G7 that is a number other than zero. "0" gets two decimals, just like
    // an empty text, a word or a group without a row.
    const char* g7;
    const char* lastValue;
  } cases[] = {{"1", "123,4567"}, {"12", "123,4567"}, {"0", "123,46"}, {"", "123,46"},
               {"tak", "123,46"}, {nullptr, "123,46"}};  // nullptr: no LstGrp row
  for (const Case& c : cases) {
    ASSERT_TRUE(db::WykonajSQL(db_, "DELETE FROM LstGrp"));
    ASSERT_TRUE(db::WykonajSQL(db_, "DELETE FROM Indeks"));
    if (c.g7) AddGroup("Grupa", c.g7);
    AddIndexRow("Grupa", 5);
    ZapiszIndexNew(db_, context_, Image({{5, 32874, 32875, 1234567, 1234567, 32874, 0}}), "Grupa");
    EXPECT_EQ(Summary("Grupa", 5), std::string("1990-01-01|1990-01-02|") + c.lastValue + "|0,00")
        << (c.g7 ? c.g7 : "no row");
  }
}

TEST_F(ZapiszIndexNewTest, AGroupNameIsMatchedLiterallyButWithoutCase) {
  // Read as a LIKE pattern, 50%_A would also match 50xxA and 50%xA, because % stands for any run
  // of characters and _ for one. 50%_AB would be caught if the start of the name were enough.
  for (const char* group : {"50%_A", "50%_a", "50xxA", "50%xA", "50%_AB"}) AddIndexRow(group, 7);
  ZapiszIndexNew(db_, context_, Image({{7, 32874, 32875, 10000, 10000, 32874, 0}}), "50%_A");
  EXPECT_EQ(Summary("50%_A", 7), "1990-01-01|1990-01-02|1,00|0,00");
  EXPECT_EQ(Summary("50%_a", 7), "1990-01-01|1990-01-02|1,00|0,00");  // LIKE's case rule
  for (const char* other : {"50xxA", "50%xA", "50%_AB"})
    EXPECT_EQ(Summary(other, 7), "|||") << other;
}

TEST_F(ZapiszIndexNewTest, TheInstrumentsRowsAreThoseWhoseLpIsLikeItsNumber) {
  // Lp as the index reply may bring it; the column keeps whole numbers as
  // numbers, so several spellings name instrument 300 and others do not.
  const struct {
    // "3_0" and "30%" would match 300 if Lp were taken as the pattern. They stay untouched because
    // the instrument's number is the pattern and Lp the text it is compared with.
    const char* lp;
    bool updated;
  } cases[] = {{"300", true},    {"0300", true},  {" 300", true},    {"300.0", true},
               {"300.5", false}, {"3000", false}, {"30", false},     {"3_0", false},
               {"30%", false},   {"", false},     {"trzysta", false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(db::WykonajSQL(db_, "DELETE FROM Indeks"));
    // Lp is bound as text, so it is the column that turns "0300" or "300.0" into the number 300,
    // as it would for text from a reply.
    ASSERT_TRUE(db::WykonajSQL(db_,
                               "INSERT INTO Indeks (GRP, Lp, G1, R9) VALUES ('Grupa', ?, 'w', '')",
                               {std::string(c.lp)}));
    // This row is linked to 300 in each case, yet it is expected to change just when the group's
    // own row matches. The link is followed only for an instrument that has a row in its group.
    ASSERT_TRUE(db::WykonajSQL(db_,
                               "INSERT INTO Indeks (GRP, Lp, G1, G7, R9) "
                               "VALUES ('Inne', 900, 'p', '300', '')"));
    ZapiszIndexNew(db_, context_, Image({{300, 32874, 32875, 10000, 10000, 32874, 0}}), "Grupa");
    // SQLite works out LIKE on the same stored value, so the table of cases is checked against the
    // database's own rule as well as against ZapiszIndexNew.
    db::TSQLiteTable t(db_, "SELECT G1, R9, Lp LIKE '300' AS matched FROM Indeks ORDER BY G1");
    std::string linked, own;
    bool like = false;
    for (; !t.Eof(); t.Next()) {
      if (t.FieldAsString("G1") == "p") linked = t.FieldAsString("R9");
      if (t.FieldAsString("G1") == "w") {
        own = t.FieldAsString("R9");
        like = t.FieldAsString("matched") == "1";
      }
    }
    const std::string expected = c.updated ? "1990-01-01" : "";
    EXPECT_EQ(own, expected) << "Lp \"" << c.lp << "\"";
    EXPECT_EQ(linked, expected) << "Lp \"" << c.lp << "\"";
    EXPECT_EQ(like, c.updated) << "Lp \"" << c.lp << "\"";
  }
}

TEST_F(ZapiszIndexNewTest, AFullIndexWritesItsLastInstrumentToo) {
  db::ArchiveIndex image;
  // Numbers run from 1 to kIndexEntryCount, so no entry is numbered 0. The copy has to stop at the
  // count itself, and stopping one early would lose the last instrument.
  for (uint32_t k = 0; k < db::kIndexEntryCount; ++k) {
    const int32_t number = static_cast<int32_t>(k) + 1;
    image.SetEntry(k, {number, 32874, 32875, 10000, 10000, 32874, 0});
  }
  image.SetMark();
  // Read back after SetMark, so the row's Lp and the expected date come from what the image really
  // holds in its last place, not from what was put there.
  const db::ArchiveIndexEntry last = image.Entry(db::kIndexEntryCount - 1);
  ASSERT_GT(last.number, 0);
  AddIndexRow("Pelna", 1);
  AddIndexRow("Pelna", last.number);
  ZapiszIndexNew(db_, context_, image, "Pelna");
  EXPECT_EQ(Summary("Pelna", 1), "1990-01-01|1990-01-02|1,00|0,00");
  EXPECT_NE(Summary("Pelna", last.number), "|||") << "the last entry of a full index was skipped";
  // A date written as 1990-01-01 has ten characters, so this cuts R9 out of the summary.
  EXPECT_EQ(Summary("Pelna", last.number).substr(0, 10), base::DataNaTekst(last.firstDay));
}

}  // namespace
}  // namespace kestrova::net
