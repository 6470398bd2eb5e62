// The received archive: entry names to instrument numbers, and entries read
// back whole (or not at all) from archives of both makers.
#include <gtest/gtest.h>

#include "db/quote_test_archives.h"
#include "db/received_archive.h"

namespace kestrova::db {
namespace {

using namespace kestrova::testing;

// Each name goes through three steps: the part up to the first slash is dropped and the rest cut
// to 100 characters, the text before the first dot is taken, and that text is converted to a
// 32-bit number. Text that is not wholly a number, or is out of range, gives 0; a leading space or
// sign is accepted, a trailing space is not.
TEST(QuoteArchiveTest, EntryNamesGiveInstrumentNumbers) {
  struct Case {
    std::string name, fileName, numberText;
    int32_t number;
  } cases[] = {
      {"12345.dat", "12345.dat", "12345", 12345},
      {"Akcje/12345.txt", "12345.txt", "12345", 12345},
      {"a/b/77.x.y", "b/77.x.y", "b/77", 0},  // only the first "/" goes
      {"1.dat", "1.dat", "1", 1},
      {"0012", "0012", "0012", 12},
      {"abc.dat", "abc.dat", "abc", 0},
      {"12a.dat", "12a.dat", "12a", 0},
      {".dat", ".dat", "", 0},
      {"-7.dat", "-7.dat", "-7", -7},
      {"+7.dat", "+7.dat", "+7", 7},
      {" 42.dat", " 42.dat", " 42", 42},
      {"42 .dat", "42 .dat", "42 ", 0},
      {"2147483647.d", "2147483647.d", "2147483647", 2147483647},
      {"2147483648.d", "2147483648.d", "2147483648", 0},  // out of range
      {"G/" + std::string(100, '9') + "1.dat", std::string(100, '9'), std::string(100, '9'), 0},
      {"G/" + std::string(98, '0') + "55.dat", std::string(98, '0') + "55",
       std::string(98, '0') + "55", 55},
      {"G/" + std::string(98, '0') + "5.dat", std::string(98, '0') + "5.",
       std::string(98, '0') + "5", 5},
  };
  // Every step works on the result of the one before, so the length cut can remove the dot or even
  // digits before the number is read. With 98 zeros and "5.dat", the 100 characters end just after
  // the dot, and the number is still 5.
  for (const Case& c : cases) {
    std::string fileName = EntryFileName(c.name);
    EXPECT_EQ(fileName, c.fileName) << c.name;
    EXPECT_EQ(EntryNumberText(fileName), c.numberText) << c.name;
    EXPECT_EQ(InstrumentNumber(EntryNumberText(fileName)), c.number) << c.name;
  }
}

TEST(QuoteArchiveTest, TheHundredCharacterLimitNeverSplitsALetter) {
  // The 99 digits and the letter make 100 characters but 101 bytes, so the limit has to count
  // letters, not bytes.
  std::string name = "G/" + std::string(99, '1') + "ą.dat";  // ą is two bytes
  EXPECT_EQ(EntryFileName(name), std::string(99, '1') + "ą");
}

class QuoteArchiveMakersTest : public ::testing::TestWithParam<std::tuple<ZipMaker, ZipMethod>> {};

TEST_P(QuoteArchiveMakersTest, EntriesComeBackInOrderAndWhole) {
  auto [maker, method] = GetParam();
  TempDir work("archive");
  Bytes big;
  for (uint16_t d = 0; d < 20000; ++d) {
    // The remainder keeps the day in 0 to 14609, so the days start again after 14610 records,
    // while the growing value keeps all 20000 records different from each other.
    Bytes r = OrdinaryRecord(d % 14610, 100000u + d);
    big.insert(big.end(), r.begin(), r.end());
  }
  std::vector<ArchiveEntry> entries = {
      {"Fundusze/300.txt", big}, {"Fundusze/12.txt", OrdinaryRecord(3, 4)}, {"Fundusze/9.txt", {}}};
  Bytes zip = MakeArchive(work.Path(), maker, method, entries);
  ASSERT_FALSE(zip.empty());
  ReceivedArchive archive(zip);
  ASSERT_EQ(archive.EntryCount(), 3u);
  // The same buffer serves all three entries, from the largest to an empty one, so Extract must
  // replace what it finds there. Bytes left from an earlier entry would show in the comparison.
  Bytes content;
  for (uint64_t i = 0; i < 3; ++i) {
    EXPECT_EQ(archive.EntryName(i), entries[i].name);
    archive.Extract(i, content);
    EXPECT_EQ(content, entries[i].content) << entries[i].name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    BothMakers, QuoteArchiveMakersTest,
    ::testing::Combine(::testing::Values(ZipMaker::ZipCommand, ZipMaker::PythonZipfile),
                       ::testing::Values(ZipMethod::Stored, ZipMethod::Deflated)),
    [](const auto& instance) {
      // GoogleTest accepts only letters, digits and underscores in these names, and they must be
      // unique, hence the maker and the method joined by an underscore.
      return std::string(MakerName(std::get<0>(instance.param))) + "_" +
             MethodName(std::get<1>(instance.param));
    });

/// Offset of the first byte of entry data after the local header at 0.
size_t FirstEntryDataOffset(const Bytes& zip) {
  // A ZIP local header has 30 fixed bytes, with the name length at 26 and the extra field length
  // at 28, low byte first. A five-letter name without extra data puts the content at offset 35.
  size_t nameLength = zip[26] | (zip[27] << 8);
  size_t extraLength = zip[28] | (zip[29] << 8);
  return 30 + nameLength + extraLength;
}

TEST(QuoteArchiveTest, DamagedEntriesFailInsteadOfGivingWrongBytes) {
  TempDir work("damaged");
  Bytes content;
  for (uint16_t d = 0; d < 3000; ++d) {
    Bytes r = OrdinaryRecord(d, d * 7u);
    content.insert(content.end(), r.begin(), r.end());
  }
  for (ZipMethod method : {ZipMethod::Stored, ZipMethod::Deflated}) {
    Bytes zip = MakeArchive(work.Path(), ZipMaker::PythonZipfile, method, {{"5.dat", content}});
    ASSERT_FALSE(zip.empty());
    // An exclusive or with a nonzero value is certain to change the byte. The headers stay intact,
    // so the archive still opens and the failure has to come from Extract.
    zip[FirstEntryDataOffset(zip) + 100] ^= 0x5A;  // one byte of the entry's data
    ReceivedArchive archive(zip);
    Bytes out;
    EXPECT_THROW(archive.Extract(0, out), ReceivedArchiveError) << MethodName(method);
    EXPECT_TRUE(out.empty());
  }
}

TEST(QuoteArchiveTest, WhatIsNoZipArchiveCannotBeOpened) {
  for (Bytes bytes : {Bytes{}, Bytes{'E', 'R', 'R', ' ', ':', ' ', 'x'}, Bytes(100, 0)}) {
    EXPECT_THROW(ReceivedArchive archive(bytes), ReceivedArchiveError);
  }
  TempDir work("cut");
  Bytes zip = MakeArchive(work.Path(), ZipMaker::ZipCommand, ZipMethod::Deflated,
                          {{"1.dat", Bytes(1000, 1)}, {"2.dat", Bytes(1000, 2)}});
  // The first local header is still in place at the start of the bytes, so a valid beginning alone
  // must not be enough to open the archive.
  zip.resize(zip.size() / 2);  // the central directory is gone
  EXPECT_THROW(ReceivedArchive archive(zip), ReceivedArchiveError);
}

}  // namespace
}  // namespace kestrova::db
