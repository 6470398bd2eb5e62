// Building data.db from a received archive: byte-exact files for both record
// kinds, from archives of both makers, stored and deflated; and what the
// received data cannot ask of the file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "db/file_mapping_stream.h"
#include "db/quote_file_builder.h"
#include "db/quote_test_archives.h"
#include "db/quote_test_log.h"
#include "platform/user_locale.h"

namespace kestrova::db {
namespace {

using namespace kestrova::testing;

/// One received record of either kind: value 4 is the quote.
struct Rec {
  // Counted from 0, which is 1 January 1990. A slot has room for days 0 to 14609, so larger values
  // serve the tests of skipped records.
  uint16_t day;
  // In ten-thousandths, as QuoteLogText shows it: 1234567 stands for 123.4567.
  uint32_t quote;
  uint32_t extra = 0;  // values 1, 2, 3, 5 are extra+1, +2, +3, +5
};

// Joins the records in the order given, since the builder takes the last and previous quote from
// archive order and not from date order. An ordinary record carries just the day and the quote, so
// extra is dropped for that kind.
Bytes Records(RecordKind kind, std::initializer_list<Rec> recs) {
  Bytes out;
  for (const Rec& r : recs) {
    Bytes b = kind == RecordKind::Extended ? ExtendedRecord(r.day, r.extra + 1, r.extra + 2,
                                                            r.extra + 3, r.quote, r.extra + 5)
                                           : OrdinaryRecord(r.day, r.quote);
    out.insert(out.end(), b.begin(), b.end());
  }
  return out;
}

/// The bytes a DaySlot record of KIND holds for REC.
Bytes SlotRecord(RecordKind kind, const Rec& r) {
  // The quote moves from fourth place to the front, and values 1, 2, 3 and 5 follow it. The
  // extended record {3, 150000, 10} becomes 150000, 11, 12, 13, 15 in 20 bytes; an ordinary one is
  // the 4 bytes of the quote. The day is not stored, because the position in the slot gives it.
  Bytes out;
  AppendLe(out, r.quote, 4);
  if (kind == RecordKind::Extended) {
    for (uint32_t v : {r.extra + 1, r.extra + 2, r.extra + 3, r.extra + 5}) AppendLe(out, v, 4);
  }
  return out;
}

// Each test gets a fresh fixture and so its own directory. The tests build a zip in memory, run it
// through Build, then compare the file, the index image and the log with values worked out by
// hand.
class QuoteBuilderTest : public ::testing::Test {
 protected:
  /// Builds OUT from ZIP with KIND; returns the builder's result.
  bool Build(const Bytes& zip, RecordKind kind, const fs::path& out, ArchiveIndex& image,
             logs::WorkerLog& log) {
    // Opened for reading and writing because the builder maps the file shared, and truncated so
    // that no bytes of an earlier build can pass for new ones.
    int fd = ::open(out.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
    // EXPECT and not ASSERT: googletest's ASSERT macros return without a value, which does not
    // compile in a function returning bool.
    EXPECT_GE(fd, 0);
    // The descriptor stays the caller's and is closed below whether the build succeeds or fails.
    // "UpdatesTest" names the mapping, and the test of a name in use relies on exactly this text.
    bool ok = BuildQuoteFile(fd, "UpdatesTest", kind, zip, image, log);
    ::close(fd);
    return ok;
  }
  // Does no bounds check, so a caller has to know that the file reaches offset + length.
  static Bytes Slice(const Bytes& file, uint64_t offset, size_t length) {
    return Bytes(file.begin() + static_cast<ptrdiff_t>(offset),
                 file.begin() + static_cast<ptrdiff_t>(offset + length));
  }

  TempDir dir_{"builder"};
};

class QuoteBuilderFormatsTest
    : public QuoteBuilderTest,
      public ::testing::WithParamInterface<std::tuple<RecordKind, ZipMaker, ZipMethod>> {};

// Runs for all eight combinations of kind, maker and method. The expected bytes do not depend on
// maker or method, so a difference between two instances of one kind points at the unpacking.
TEST_P(QuoteBuilderFormatsTest, ThreeEntriesGiveTheExactFile) {
  auto [kind, maker, method] = GetParam();
  // 4 bytes for an ordinary record, 20 for an extended one; the offsets below scale with it.
  const uint32_t R = SlotRecordSize(kind);
  // Instrument 1234: five records, day 7 twice (the later one counts), out of
  // date order at the end. Instrument 1: records that are never written.
  // Instrument 77: one record, on 15 January 1990.
  const std::vector<Rec> first = {
      {3, 150000, 10}, {7, 160000, 20}, {7, 170000, 30}, {9, 180000, 40}, {5, 120000, 50}};
  const Rec only = {14, 1234567, 60};
  std::vector<ArchiveEntry> entries = {
      {"Grupa/1234.txt", Records(kind, {first[0], first[1], first[2], first[3], first[4]})},
      {"Grupa/1.txt", Records(kind, {{2, 99}})},
      {"Grupa/77.txt", Records(kind, {only})},
  };
  Bytes zip = MakeArchive(dir_.Path(), maker, method, entries);
  ASSERT_FALSE(zip.empty());

  ArchiveIndex image;
  logs::WorkerLog silent(nullptr, false, false);
  ASSERT_TRUE(Build(zip, kind, dir_.Path() / "data.db", image, silent));
  Bytes file = ReadAll(dir_.Path() / "data.db");

  // The whole file, assembled from the layout by hand.
  Bytes expected(172032 + 3 * 14610 * R, 0);
  auto put = [&](uint64_t offset, const Bytes& bytes) {
    std::copy(bytes.begin(), bytes.end(), expected.begin() + static_cast<ptrdiff_t>(offset));
  };
  // Writes the 42 bytes of one index entry: number, first day, last day, eight reserved zero
  // bytes, last value, previous value, previous day, change. Days in the index are the archive day
  // plus 32874, so day 3 becomes 32877.
  auto entry = [](int32_t number, uint16_t firstDay, uint16_t lastDay, int64_t last,
                  int64_t previous, uint16_t previousDay, int64_t change) {
    Bytes e;
    AppendLe(e, static_cast<uint32_t>(number), 4);
    AppendLe(e, firstDay, 2);
    AppendLe(e, lastDay, 2);
    AppendLe(e, 0, 8);
    AppendLe(e, static_cast<uint64_t>(last), 8);
    AppendLe(e, static_cast<uint64_t>(previous), 8);
    AppendLe(e, previousDay, 2);
    AppendLe(e, static_cast<uint64_t>(change), 8);
    return e;
  };
  // 1234: first day 3, last record day 5 (120000), previous day 9 (180000):
  // (120000 - 180000) * 100 / 180000 = -33.33333 % → -333333.
  put(0, entry(1234, 32877, 32879, 120000, 180000, 32883, -333333));
  // A number below 2 keeps its entry and its slot, but its records are ignored: the first day
  // stays 0, both other days stay at 32874, and the change is -1000000 because there is no
  // previous value.
  put(42, entry(1, 0, 32874, 0, 0, 32874, -1000000));
  // With a single record, first and last day are both 14 + 32874 = 32888. The previous value stays
  // 0, which again gives the change -1000000.
  put(84, entry(77, 32888, 32888, 1234567, 0, 32874, -1000000));
  // The mark, a 16-bit 1. It lies in the last-day field of entry 4095, which begins at 4095 * 42 =
  // 171990 and has that field 6 bytes in.
  put(171996, {1, 0});
  // first[1] is left out because first[2] has the same day 7 and overwrites it.
  for (const Rec& r : {first[0], first[2], first[3], first[4]}) {
    put(172032 + r.day * R, SlotRecord(kind, r));
  }
  // Slots follow archive order, not instrument numbers, so 77 has the third one. For ordinary
  // records the offset is 172032 + 116880 + 56 = 288968, the place checked again below.
  put(172032 + 2 * 14610 * R + 14 * R, SlotRecord(kind, only));

  ASSERT_EQ(file.size(), expected.size());
  EXPECT_TRUE(file == expected) << "the file differs from the layout";
  if (kind == RecordKind::Ordinary) {
    EXPECT_EQ(file.size(), 347352u);
    EXPECT_EQ(Slice(file, 288968, 4), (Bytes{0x87, 0xD6, 0x12, 0x00}));  // 1234567
  }
  // The image the caller holds is the file's index.
  EXPECT_EQ(Bytes(image.Bytes(), image.Bytes() + 172032), Slice(file, 0, 172032));
}

INSTANTIATE_TEST_SUITE_P(
    KindsAndMakers, QuoteBuilderFormatsTest,
    ::testing::Combine(::testing::Values(RecordKind::Ordinary, RecordKind::Extended),
                       ::testing::Values(ZipMaker::ZipCommand, ZipMaker::PythonZipfile),
                       ::testing::Values(ZipMethod::Stored, ZipMethod::Deflated)),
    [](const auto& instance) {
      // Googletest accepts only letters, digits and underscores here, and each instance needs a
      // different name; kind, maker and method together give that.
      return std::string(std::get<0>(instance.param) == RecordKind::Extended ? "extended"
                                                                             : "ordinary") +
             "_" + MakerName(std::get<1>(instance.param)) + "_" +
             MethodName(std::get<2>(instance.param));
    });

class QuoteBuilderKindTest : public QuoteBuilderTest,
                             public ::testing::WithParamInterface<RecordKind> {};

TEST_P(QuoteBuilderKindTest, RecordsPastTheSlotAreNeitherStoredNorCounted) {
  const RecordKind kind = GetParam();
  const uint32_t R = SlotRecordSize(kind);
  // Day 14610 is the first one outside a slot. Stored unchecked, it would land on day 0 of the
  // next entry's slot, and for 6.dat just past the end of the file. Day 65535 is the largest the
  // field can hold.
  std::vector<ArchiveEntry> entries = {
      {"5.dat", Records(kind, {{10, 1000}, {14610, 2000}, {20, 3000}, {65535, 4000}})},
      {"6.dat", Records(kind, {{14609, 5000}, {14610, 6000}})},
  };
  Bytes zip = MakeArchive(dir_.Path(), ZipMaker::PythonZipfile, ZipMethod::Deflated, entries);
  LogCapture capture(dir_.Path() / "machine");
  ArchiveIndex image;
  ASSERT_TRUE(Build(zip, kind, dir_.Path() / "data.db", image, capture.Log()));
  Bytes file = ReadAll(dir_.Path() / "data.db");
  ASSERT_EQ(file.size(), 172032 + 2 * 14610 * R);

  // Only the records inside their slots are in the file.
  Bytes slots = Slice(file, 172032, 2 * 14610 * R);
  // Starts as zeros, so the comparison also proves that no skipped record spilled into either
  // slot.
  Bytes expectedSlots(2 * 14610 * R, 0);
  auto put = [&](uint64_t offset, const Bytes& b) {
    std::copy(b.begin(), b.end(), expectedSlots.begin() + static_cast<ptrdiff_t>(offset));
  };
  put(10 * R, SlotRecord(kind, {10, 1000}));
  put(20 * R, SlotRecord(kind, {20, 3000}));
  put(14610 * R + 14609 * R, SlotRecord(kind, {14609, 5000}));  // the very last record
  EXPECT_TRUE(slots == expectedSlots);

  // Skipped records leave the index alone: day 20 is last and day 10 previous, although a skipped
  // record lies between them and another follows. The change is (3000 - 1000) * 1000000 / 1000 =
  // 2000000.
  EXPECT_EQ(image.Entry(0), (ArchiveIndexEntry{5, 32884, 32894, 3000, 1000, 32884, 2000000}));
  EXPECT_EQ(image.Entry(1),
            (ArchiveIndexEntry{6, 14609 + 32874, 14609 + 32874, 5000, 0, 32874, -1000000}));
  // One line per entry with the number skipped, not one line per record.
  EXPECT_EQ(capture.LinesStartingWith("EXCEPT Line 3972: 5.dat: pominięto 2 rekordów").size(), 1u);
  EXPECT_EQ(capture.LinesStartingWith("EXCEPT Line 3972: 6.dat: pominięto 1 rekordów").size(), 1u);
}

TEST_P(QuoteBuilderKindTest, ARecordCutShortAtTheEndIsIgnored) {
  const RecordKind kind = GetParam();
  Bytes content = Records(kind, {{3, 10}, {4, 11}});
  Bytes stray = Records(kind, {{5, 12}});
  content.insert(content.end(), stray.begin(), stray.end() - 1);  // one byte short
  Bytes zip =
      MakeArchive(dir_.Path(), ZipMaker::ZipCommand, ZipMethod::Stored, {{"9.dat", content}});
  LogCapture capture(dir_.Path() / "machine");
  ArchiveIndex image;
  ASSERT_TRUE(Build(zip, kind, dir_.Path() / "data.db", image, capture.Log()));
  Bytes file = ReadAll(dir_.Path() / "data.db");
  const uint32_t R = SlotRecordSize(kind);
  EXPECT_EQ(Slice(file, 172032 + 5 * R, R), Bytes(R, 0));
  // 4 + 32874: the last complete record counts as the last one, not the fragment for day 5.
  EXPECT_EQ(image.Entry(0).lastDay, 32878);
  EXPECT_EQ(image.Entry(0).lastValue, 11);
  EXPECT_EQ(capture
                .LinesStartingWith("EXCEPT Line 3972: 9.dat: pominięto niepełny rekord (" +
                                   std::to_string(ReceivedRecordSize(kind) - 1) + " B)")
                .size(),
            1u);
}

TEST_P(QuoteBuilderKindTest, FourThousandNinetySixEntriesFillTheIndexAndTheMarkWins) {
  const RecordKind kind = GetParam();
  const uint32_t R = SlotRecordSize(kind);
  std::vector<ArchiveEntry> entries;
  // Numbers start at 2, the lowest whose records are stored, so the last entry is 4097. All but
  // that one are empty, which keeps the archive small.
  for (int i = 0; i < 4096; ++i) entries.push_back({"G/" + std::to_string(i + 2) + ".d", {}});
  entries.back().content = Records(kind, {{5, 777}, {8, 888}});
  Bytes zip = MakeArchive(dir_.Path(), ZipMaker::PythonZipfile, ZipMethod::Deflated, entries);
  ASSERT_FALSE(zip.empty());
  ArchiveIndex image;
  logs::WorkerLog silent(nullptr, false, false);
  const fs::path out = dir_.Path() / "data.db";
  ASSERT_TRUE(Build(zip, kind, out, image, silent));
  EXPECT_EQ(fs::file_size(out), 172032 + 4096ull * 14610 * R);
  ArchiveIndexEntry last = image.Entry(4095);
  EXPECT_EQ(last.number, 4097);
  EXPECT_EQ(last.firstDay, 32879);
  // Day 8 would give 32882 here. A reader cannot take the last day of entry 4095 from the index,
  // as the mark shares its two bytes.
  EXPECT_EQ(last.lastDay, 1);  // the mark overrides the last day
  EXPECT_EQ(last.previousDay, 32879);
  EXPECT_EQ(last.lastValue, 888);
  // The file's index says the same, and the last slot holds the two records.
  int fd = ::open(out.c_str(), O_RDONLY);
  // Just the index and one record are read back, as the extended file is about 1.2 GB long.
  Bytes index(172032), record(R);
  ASSERT_EQ(::pread(fd, index.data(), index.size(), 0), 172032);
  ASSERT_EQ(::pread(fd, record.data(), R, static_cast<off_t>(DayRecordOffset(kind, 4095, 8))),
            static_cast<ssize_t>(R));
  ::close(fd);
  EXPECT_EQ(index, Bytes(image.Bytes(), image.Bytes() + 172032));
  EXPECT_EQ(record, SlotRecord(kind, {8, 888}));
}

TEST_P(QuoteBuilderKindTest, MoreThan4096EntriesBuildTheFirst4096) {
  const RecordKind kind = GetParam();
  std::vector<ArchiveEntry> entries;
  for (int i = 0; i < 4100; ++i) {
    entries.push_back({std::to_string(i + 10) + ".d", Records(kind, {{1, uint32_t(i)}})});
  }
  Bytes zip = MakeArchive(dir_.Path(), ZipMaker::PythonZipfile, ZipMethod::Stored, entries);
  ASSERT_FALSE(zip.empty());
  LogCapture capture(dir_.Path() / "machine", false);
  ArchiveIndex image;
  const fs::path out = dir_.Path() / "data.db";
  EXPECT_TRUE(Build(zip, kind, out, image, capture.Log()));
  EXPECT_EQ(fs::file_size(out), QuoteFileSize(kind, 4096));
  // Entry 4095 comes from i = 4095, hence 4095 + 10. The four entries after it get neither an
  // index entry nor a slot.
  EXPECT_EQ(image.Entry(4095).number, 4105);
  EXPECT_EQ(image.Entry(4095).lastDay, 1);
  EXPECT_EQ(capture.Lines(),
            std::vector<std::string>{"EXCEPT Line 3972: archiwum ma 4100 wpisów, indeks mieści "
                                     "4096; pominięto 4"});
}

// Records in any order, a day given twice, records past the slot among
// them and at the end: every stored record lands on its day (a later one
// for a day wins) and the index names the last two stored records, for an
// entry inflated whole and for one large enough to be read in pieces that
// split records.
TEST_P(QuoteBuilderKindTest, RecordsInAnyOrderLandOnTheirDaysWholeOrInPieces) {
  const RecordKind kind = GetParam();
  const uint32_t R = SlotRecordSize(kind);
  // Returns the received bytes of count generated records plus a final one past the slot, and
  // appends to stored those the builder should keep, in archive order. The seed fixes the
  // sequence, so every run sees the same data.
  auto content = [&](size_t count, uint32_t seed, std::vector<Rec>& stored) {
    std::vector<Rec> recs;
    uint32_t x = seed;
    for (size_t i = 0; i < count; ++i) {
      x = x * 1103515245u + 12345u;
      // Days 14610 to 14999 fall outside the slot. With seed 1 the first x is 1103527590, so the
      // day is 4310654 % 15000 = 5654.
      const auto day = static_cast<uint16_t>((x >> 8) % 15000);  // some past the slot
      recs.push_back({day, x ^ 0x5a5a5a5au, x >> 3});
    }
    recs.push_back({14610, 7});  // past the slot, after the last stored one
    Bytes bytes;
    for (const Rec& r : recs) {
      Bytes b = Records(kind, {r});
      bytes.insert(bytes.end(), b.begin(), b.end());
      if (r.day < 14610) stored.push_back(r);
    }
    return bytes;
  };
  std::vector<Rec> small, large, few;
  // Dividing by the record size puts both kinds past the limit, with 5000 records to spare.
  const size_t largeCount = (4u << 20) / ReceivedRecordSize(kind) + 5000;  // past 4 MB
  std::vector<ArchiveEntry> entries = {{"7.dat", content(3000, 1, small)},
                                       {"8.dat", content(largeCount, 2, large)},
                                       // the next on the first worker: nothing of 7 stays
                                       {"9.dat", content(40, 3, few)}};
  Bytes zip = MakeArchive(dir_.Path(), ZipMaker::PythonZipfile, ZipMethod::Deflated, entries);
  LogCapture capture(dir_.Path() / "machine");
  ArchiveIndex image;
  ASSERT_TRUE(Build(zip, kind, dir_.Path() / "data.db", image, capture.Log()));
  Bytes file = ReadAll(dir_.Path() / "data.db");
  ASSERT_EQ(file.size(), 172032 + 3 * 14610 * R);
  for (uint32_t k = 0; k < 3; ++k) {
    const std::vector<Rec>& stored = k == 0 ? small : k == 1 ? large : few;
    Bytes expected(14610 * R, 0);
    // Copying in archive order lets a later record for a day replace the earlier one, the rule the
    // builder has to follow.
    for (const Rec& r : stored) {
      Bytes b = SlotRecord(kind, r);
      std::copy(b.begin(), b.end(), expected.begin() + static_cast<ptrdiff_t>(r.day * R));
    }
    EXPECT_TRUE(Slice(file, 172032 + k * 14610 * R, 14610 * R) == expected) << "entry " << k;
    const Rec& last = stored.back();
    // The previous record is the one stored just before the last, whatever its date.
    const Rec& before = stored[stored.size() - 2];
    const ArchiveIndexEntry entry = image.Entry(k);
    // The first stored record gives the first day, not the earliest date. For 7.dat that is 5654 +
    // 32874 = 38528.
    EXPECT_EQ(entry.firstDay, stored.front().day + 32874);
    EXPECT_EQ(entry.lastDay, last.day + 32874);
    EXPECT_EQ(entry.lastValue, last.quote);
    EXPECT_EQ(entry.previousDay, before.day + 32874);
    EXPECT_EQ(entry.previousValue, before.quote);
  }
}

INSTANTIATE_TEST_SUITE_P(BothKinds, QuoteBuilderKindTest,
                         ::testing::Values(RecordKind::Ordinary, RecordKind::Extended),
                         [](const auto& instance) {
                           return instance.param == RecordKind::Extended ? "extended" : "ordinary";
                         });

TEST_F(QuoteBuilderTest, EmptyEntriesAndNumbersBelowTwoGetEntriesButNoRecords) {
  std::vector<ArchiveEntry> entries = {
      {"x.dat", OrdinaryRecord(1, 5)},   // not a number: 0
      {"-4.dat", OrdinaryRecord(1, 5)},  // negative
      {"30.dat", {}},                    // no records at all
  };
  Bytes zip = MakeArchive(dir_.Path(), ZipMaker::ZipCommand, ZipMethod::Deflated, entries);
  ArchiveIndex image;
  logs::WorkerLog silent(nullptr, false, false);
  ASSERT_TRUE(Build(zip, RecordKind::Ordinary, dir_.Path() / "data.db", image, silent));
  EXPECT_EQ(image.Entry(0), (ArchiveIndexEntry{0, 0, 32874, 0, 0, 32874, -1000000}));
  EXPECT_EQ(image.Entry(1), (ArchiveIndexEntry{-4, 0, 32874, 0, 0, 32874, -1000000}));
  EXPECT_EQ(image.Entry(2), (ArchiveIndexEntry{30, 0, 32874, 0, 0, 32874, -1000000}));
  Bytes file = ReadAll(dir_.Path() / "data.db");
  EXPECT_EQ(Slice(file, 172032, 3 * 58440), Bytes(3 * 58440, 0));
}

TEST_F(QuoteBuilderTest, DetailedLinesFollowEachEntry) {
  platform::UserLocale polish;
  polish.decimalSeparator = ",";
  platform::SetUserLocale(polish);
  Bytes zip = MakeArchive(
      dir_.Path(), ZipMaker::ZipCommand, ZipMethod::Deflated,
      {{"Akcje/12345.txt", Records(RecordKind::Extended, {{0, 1234500}, {366, 1250000}})}});
  LogCapture capture(dir_.Path() / "machine");
  ArchiveIndex image;
  ASSERT_TRUE(Build(zip, RecordKind::Extended, dir_.Path() / "data.db", image, capture.Log()));
  std::vector<std::string> lines = capture.Lines();
  // Reset before the size check, because a failing ASSERT_EQ leaves the test at once and the
  // decimal comma would stay set for later tests.
  platform::SetUserLocale(platform::UserLocale{});
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "<P>------------------------- FILE MAPING ----------------------------");
  EXPECT_EQ(lines[1], "FN >12345.txt<");
  EXPECT_EQ(lines[2], "NRID >12345<");
  EXPECT_EQ(lines[3], "1990-01-01 123,45");
  EXPECT_EQ(lines[4], "1991-01-02 125");
  EXPECT_EQ(lines[5], "Zapis daty 0 1990-01-01");
  // Only the start is compared, since the measured time differs from run to run.
  EXPECT_EQ(lines[6].rfind("Extract time ", 0), 0u);
  EXPECT_EQ(lines[7], "</P>------------------------- FILE MAPING ----------------------------");
}

TEST_F(QuoteBuilderTest, ADamagedEntryFailsTheBuildWithItsLine) {
  Bytes content(6000, 0x33);
  Bytes zip = MakeArchive(dir_.Path(), ZipMaker::PythonZipfile, ZipMethod::Deflated,
                          {{"2.dat", OrdinaryRecord(1, 1)}, {"3.dat", content}});
  zip[zip.size() / 2] ^= 0xFF;  // inside the second entry's data
  LogCapture capture(dir_.Path() / "machine", false);
  ArchiveIndex image;
  EXPECT_FALSE(Build(zip, RecordKind::Ordinary, dir_.Path() / "data.db", image, capture.Log()));
  std::vector<std::string> lines = capture.Lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("EXCEPT Line 3972: ", 0), 0u) << lines[0];
  // The mark is set even though the build failed, so a caller must judge success by the returned
  // result and not by the mark.
  EXPECT_EQ(image.Mark(), 1);  // the index image still went into the file
}

TEST_F(QuoteBuilderTest, AMappingNameInUseLeavesTheOtherFileAlone) {
  // Another stream holds "UpdatesTest" over another group's file.
  const fs::path otherFile = dir_.Path() / "other.db";
  // A fill of 0x5C makes any stray store visible, including one of zeros.
  const Bytes otherBytes(QuoteFileSize(RecordKind::Ordinary, 1), 0x5C);
  WriteAll(otherFile, otherBytes);
  int otherFd = ::open(otherFile.c_str(), O_RDWR);
  ASSERT_GE(otherFd, 0);
  {
    // Must live through the build below, because a mapping name is free again once its stream is
    // gone. The inner block also destroys it before its descriptor is closed.
    TFileMappingStream_San holder(otherFd, static_cast<uint32_t>(otherBytes.size()), "UpdatesTest");
    Bytes zip = MakeArchive(dir_.Path(), ZipMaker::ZipCommand, ZipMethod::Stored,
                            {{"5.dat", OrdinaryRecord(3, 42)}});
    LogCapture capture(dir_.Path() / "machine");
    ArchiveIndex image;
    EXPECT_FALSE(Build(zip, RecordKind::Ordinary, dir_.Path() / "data.db", image, capture.Log()));
    std::vector<std::string> lines = capture.Lines();
    EXPECT_EQ(lines.size(), 1u);  // the failure alone: no mapping was made for the file
    // at() and not [], because the EXPECT above lets the test go on with an empty vector.
    EXPECT_EQ(lines.at(0).rfind("EXCEPT Line 3972: ", 0), 0u) << lines.at(0);
  }
  ::close(otherFd);
  EXPECT_EQ(ReadAll(otherFile), otherBytes);
}

// The stored integer is divided by 10000 and trailing zeros are dropped, with the separator when
// nothing follows it: 1250000 gives 125, and 5 gives 0,0005.
TEST(QuoteLogTextTest, QuotesAsDecimalNumbers) {
  platform::UserLocale polish;
  polish.decimalSeparator = ",";
  platform::SetUserLocale(polish);
  EXPECT_EQ(QuoteLogText(0), "0");
  EXPECT_EQ(QuoteLogText(1234567), "123,4567");
  EXPECT_EQ(QuoteLogText(1250000), "125");
  EXPECT_EQ(QuoteLogText(5), "0,0005");
  EXPECT_EQ(QuoteLogText(-1000000), "-100");
  platform::SetUserLocale(platform::UserLocale{});
  EXPECT_EQ(QuoteLogText(1234500), "123.45");
}

}  // namespace
}  // namespace kestrova::db
