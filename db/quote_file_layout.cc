/*
 * Converts index entries between structs and their fixed 42-byte little-endian form inside one
 * in-memory image, and computes the percentage change stored in them. An entry's place follows
 * from its number alone, and the used part of the index ends at the first entry whose number is 0,
 * so entries must be filled from 0 upwards without gaps.
 */
#include "db/quote_file_layout.h"

#include <cmath>

namespace kestrova::db {

RecordKind RecordKindOfGroup(const std::string& group) {
  return group == "Akcje" || group == "Indexy_GPW" || group == "NC" ? RecordKind::Extended
                                                                    : RecordKind::Ordinary;
}

ArchiveIndexEntry ArchiveIndex::Entry(uint32_t k) const {
  // K is not checked here: it must be below kIndexEntryCount, or P points past the image.
  const uint8_t* p = bytes_.data() + static_cast<size_t>(k) * kIndexEntrySize;
  ArchiveIndexEntry e;
  e.number = static_cast<int32_t>(LoadLe32(p + kEntryNumberOffset));
  e.firstDay = LoadLe16(p + kEntryFirstDayOffset);
  e.lastDay = LoadLe16(p + kEntryLastDayOffset);
  e.lastValue = static_cast<int64_t>(LoadLe64(p + kEntryLastValueOffset));
  e.previousValue = static_cast<int64_t>(LoadLe64(p + kEntryPreviousValueOffset));
  e.previousDay = LoadLe16(p + kEntryPreviousDayOffset);
  e.change = static_cast<int64_t>(LoadLe64(p + kEntryChangeOffset));
  return e;
}

// For entry 4095 the last day occupies the same bytes as the mark, so SetMark must come after this
// call.
void ArchiveIndex::SetEntry(uint32_t k, const ArchiveIndexEntry& e) {
  uint8_t* p = bytes_.data() + static_cast<size_t>(k) * kIndexEntrySize;
  StoreLe32(p + kEntryNumberOffset, static_cast<uint32_t>(e.number));
  StoreLe16(p + kEntryFirstDayOffset, e.firstDay);
  StoreLe16(p + kEntryLastDayOffset, e.lastDay);
  // Clears bytes 8 to 15, so that rewriting an entry leaves nothing old in them.
  std::memset(p + kEntryReservedOffset, 0, kEntryLastValueOffset - kEntryReservedOffset);
  StoreLe64(p + kEntryLastValueOffset, static_cast<uint64_t>(e.lastValue));
  StoreLe64(p + kEntryPreviousValueOffset, static_cast<uint64_t>(e.previousValue));
  StoreLe16(p + kEntryPreviousDayOffset, e.previousDay);
  StoreLe64(p + kEntryChangeOffset, static_cast<uint64_t>(e.change));
}

uint32_t ArchiveIndex::UsedEntries() const {
  // The bound is tested before Entry reads, so a full index gives 4096.
  uint32_t k = 0;
  while (k < kIndexEntryCount && Entry(k).number != 0) ++k;
  return k;
}

int64_t IndexChange(int64_t last, int64_t previous) {
  // Avoids dividing by zero; a fall from a nonzero value to 0 gives the same -1000000.
  if (previous == 0) return kChangeWithoutPrevious;
  // Extended precision, as the product's currency arithmetic; the default
  // rounding mode rounds ties to even.
  long double percent =
      static_cast<long double>(last - previous) * 100.0L / static_cast<long double>(previous);
  // From 100000 to 125000 the percentage is 25, stored as 250000.
  return static_cast<int64_t>(std::nearbyintl(percent * 10000.0L));
}

}  // namespace kestrova::db
