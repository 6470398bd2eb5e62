// The data.db layout: offsets, the entry encoding and the stored change.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "db/quote_file_layout.h"
#include "db/quote_file_reader.h"

namespace kestrova::db {
namespace {

TEST(QuoteLayoutTest, OffsetsAndSizesOfBothRecordKinds) {
  EXPECT_EQ(DaySlotSize(RecordKind::Ordinary), 58440u);
  EXPECT_EQ(DaySlotSize(RecordKind::Extended), 292200u);
  EXPECT_EQ(QuoteFileSize(RecordKind::Ordinary, 3), 347352u);
  EXPECT_EQ(QuoteFileSize(RecordKind::Extended, 0), 172032u);
  // 15 January 1990 (archive day 14) of the third instrument.
  EXPECT_EQ(DayRecordOffset(RecordKind::Ordinary, 2, 14), 288968u);
  EXPECT_EQ(DayRecordOffset(RecordKind::Extended, 2, 14), 172032u + 2 * 292200u + 14 * 20u);
  EXPECT_EQ(kMarkOffset, 171996u);
}

TEST(QuoteLayoutTest, ExtendedGroupsAreMatchedExactly) {
  for (const char* name : {"Akcje", "Indexy_GPW", "NC"}) {
    EXPECT_EQ(RecordKindOfGroup(name), RecordKind::Extended) << name;
  }
  for (const char* name : {"akcje", "AKCJE", "NC ", "Fundusze", "Indexy", ""}) {
    EXPECT_EQ(RecordKindOfGroup(name), RecordKind::Ordinary) << name;
  }
}

TEST(QuoteLayoutTest, EntryFieldsSitAtTheirOffsetsLittleEndian) {
  ArchiveIndex index;
  ArchiveIndexEntry e{-2, 0x1234, 0xABCD, 0x0102030405060708, -1, 0x4455, -1000000};
  index.SetEntry(1, e);
  const uint8_t* p = index.Bytes() + 42;
  const uint8_t expected[42] = {
      0xFE, 0xFF, 0xFF, 0xFF,                          // number -2
      0x34, 0x12,                                      // first day
      0xCD, 0xAB,                                      // last day
      0,    0,    0,    0,    0,    0,    0,    0,     // reserved
      0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,  // last value
      0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // previous value -1
      0x55, 0x44,                                      // previous day
      0xC0, 0xBD, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,  // change -1000000
  };
  EXPECT_EQ(std::vector<uint8_t>(p, p + 42), std::vector<uint8_t>(expected, expected + 42));
  EXPECT_EQ(index.Entry(1), e);
  EXPECT_EQ(index.Entry(0), ArchiveIndexEntry{});
  EXPECT_EQ(index.Entry(2), ArchiveIndexEntry{});
}

TEST(QuoteLayoutTest, UsedEntriesEndAtTheFirstNumberZero) {
  ArchiveIndex index;
  EXPECT_EQ(index.UsedEntries(), 0u);
  index.SetEntry(0, {5});
  index.SetEntry(1, {7});
  index.SetEntry(3, {9});  // after the gap: not used
  index.SetMark();
  EXPECT_EQ(index.UsedEntries(), 2u);
  EXPECT_EQ(index.Mark(), 1);
}

TEST(QuoteLayoutTest, ChangeIsRoundedHalfToEven) {
  struct Case {
    int64_t last, previous, change;
  } cases[] = {
      {0, 0, -1000000},         // no previous value
      {5, 0, -1000000},         //
      {0, 10000, -1000000},     // fell to zero: -100.0000 %
      {30000, 20000, 500000},   // +50 %
      {10000, 30000, -666667},  // -66.66666... %
      {129, 128, 7812},         // 7812.5 → 7812 (even)
      {131, 128, 23438},        // 23437.5 → 23438 (even)
      {-1, 128, -1007812},      // -1007812.5 → -1007812 (even)
      {10001, 10000, 100},      // +0.01 %
      {4294967295, 1, 4294967294000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IndexChange(c.last, c.previous), c.change) << c.last << " / " << c.previous;
  }
}

// The first set byte is found wherever it lies: before the first word
// boundary, inside a block, in the bytes after the last block, on the last
// byte, and a set byte just outside the range is not.
TEST(QuoteLayoutTest, TheFirstNonZeroByteIsFoundWhereverItLies) {
  std::vector<uint8_t> bytes(200 + 16, 0);
  for (size_t start = 0; start < 9; ++start) {
    for (const size_t length : {size_t{0}, size_t{1}, size_t{7}, size_t{63}, size_t{64}, size_t{65},
                                size_t{130}, size_t{200}}) {
      const uint8_t* begin = bytes.data() + start;
      const uint8_t* end = begin + length;
      bytes[start + length] = 0xFF;            // the byte after the range
      if (start > 0) bytes[start - 1] = 0xFF;  // the byte before it
      EXPECT_EQ(QuoteFileReader::FirstNonZeroByte(begin, end), end) << start << " " << length;
      for (size_t i = 0; i < length; ++i) {
        bytes[start + i] = 0x80;
        EXPECT_EQ(QuoteFileReader::FirstNonZeroByte(begin, end), begin + i)
            << start << " " << length << " " << i;
        if (i + 1 < length) {
          bytes[start + length - 1] = 1;  // a later set byte does not hide it
          EXPECT_EQ(QuoteFileReader::FirstNonZeroByte(begin, end), begin + i);
          bytes[start + length - 1] = 0;
        }
        bytes[start + i] = 0;
      }
      std::fill(bytes.begin(), bytes.end(), 0);
    }
  }
}

}  // namespace
}  // namespace kestrova::db
