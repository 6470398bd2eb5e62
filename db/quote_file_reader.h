// A group's quote file data.db opened for reading only: its ArchiveIndex,
// its record kind and the quotes of one instrument, read through a mapping
// of the whole file. Nothing here ever writes to the file, so the viewer
// and the support tools can read it while the updater rebuilds it beside.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/quote_file_layout.h"
#include "platform/file_mapping.h"
#include "platform/file_system.h"

namespace kestrova::db {

/// One day of an instrument as data.db holds it. values[0] is the quote;
/// in an ExtendedGroup values[1..4] are values 1, 2, 3 and 5 as stored.
struct DayRecord {
  uint16_t dayNumber = 0;  // days since 30 December 1899
  std::array<uint32_t, 5> values{};
};

class QuoteFileReader {
 public:
  QuoteFileReader() = default;

  /// Maps FILE read-only. False with ERROR set when it cannot be read or is
  /// shorter than an ArchiveIndex.
  bool Open(const platform::NativePath& file, std::string& error);

  const ArchiveIndex& Index() const { return index_; }
  uint64_t Size() const { return view_.Length(); }

  /// The record kind the size shows for the used entries, or nothing when
  /// the size fits neither. Slots beyond the used entries are allowed (an
  /// archive entry numbered 0 ends the used part but still has its slot).
  std::optional<RecordKind> KindFromSize() const;
  /// The DaySlots the file holds for KIND.
  uint32_t SlotCount(RecordKind kind) const;

  /// The record of archive day DAY in the DaySlot of ENTRY (inside the file
  /// when ENTRY < SlotCount(KIND) and DAY < kDaysPerSlot).
  const uint8_t* Record(RecordKind kind, uint32_t entry, uint32_t day) const;
  /// The first byte in [BEGIN, END) that is not zero, or END.
  static const uint8_t* FirstNonZeroByte(const uint8_t* begin, const uint8_t* end);
  /// The first archive day in [FROM, TO) whose record in the DaySlot of
  /// ENTRY is not empty, or TO. Mostly empty slots are passed over a block
  /// at a time, not a record at a time.
  uint32_t NextRecordDay(RecordKind kind, uint32_t entry, uint32_t from, uint32_t to) const;

  /// Brings the records of days [FROM, TO) of the DaySlot of ENTRY in at
  /// once, for a reader about to pass over them.
  void PrefetchDays(RecordKind kind, uint32_t entry, uint32_t from, uint32_t to) const;

  /// The used index entry of instrument NUMBER.
  std::optional<uint32_t> FindEntry(int32_t number) const;
  /// The days of ENTRY that hold a record, in date order; empty when the
  /// entry has no slot in the file.
  std::vector<DayRecord> Days(RecordKind kind, uint32_t entry) const;

 private:
  platform::FileMappingView view_;
  ArchiveIndex index_;
};

}  // namespace kestrova::db
