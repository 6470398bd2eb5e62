// The layout of a group's quote file data.db, every offset and size named
// once: the ArchiveIndex of 4096 ArchiveIndexEntry records at the start,
// then one DaySlot per instrument with one record per archive day from
// 1 January 1990 to 31 December 2029. All integers are little-endian on
// every host.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

namespace kestrova::db {

// ---- Little-endian fields -------------------------------------------------

inline uint16_t LoadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t LoadLe32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t LoadLe64(const uint8_t* p) {
  return static_cast<uint64_t>(LoadLe32(p)) | (static_cast<uint64_t>(LoadLe32(p + 4)) << 32);
}
inline void StoreLe16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreLe32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void StoreLe64(uint8_t* p, uint64_t v) {
  for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// ---- Day scales -----------------------------------------------------------

/// Day number (days since 30 December 1899) of archive day 0, 1 January 1990.
inline constexpr uint16_t kArchiveDayZero = 32874;
/// Archive days a DaySlot holds: 0 (1 January 1990) to 14609 (31 December 2029).
inline constexpr uint32_t kDaysPerSlot = 14610;

inline uint16_t ArchiveDayToDayNumber(uint32_t archiveDay) {
  return static_cast<uint16_t>(archiveDay + kArchiveDayZero);  // unsigned 16-bit, as stored
}

// ---- Record kinds ---------------------------------------------------------

/// Ordinary groups carry one value per day; an ExtendedGroup ("Akcje",
/// "Indexy_GPW", "NC", matched exactly) carries five, value 4 being the quote.
enum class RecordKind { Ordinary, Extended };

/// The record kind of group GROUP.
RecordKind RecordKindOfGroup(const std::string& group);

/// Bytes of one record in a DaySlot: 4 or 20.
inline constexpr uint32_t SlotRecordSize(RecordKind kind) {
  return kind == RecordKind::Extended ? 20 : 4;
}
/// Bytes of one record in the received archive: the archive day (2 bytes)
/// and one or five values (4 bytes each): 6 or 22.
inline constexpr uint32_t ReceivedRecordSize(RecordKind kind) {
  return kind == RecordKind::Extended ? 22 : 6;
}
/// Values per record: 1 or 5.
inline constexpr uint32_t ValuesPerRecord(RecordKind kind) {
  return kind == RecordKind::Extended ? 5 : 1;
}

// Inside a received ExtendedGroup record values 1 to 5 follow the day in
// order; inside a DaySlot record the quote (value 4) comes first, then
// values 1, 2, 3 and 5. kSlotValueOrder[i] is the received value (0-based)
// stored at slot position i.
inline constexpr std::array<uint32_t, 5> kSlotValueOrder = {3, 0, 1, 2, 4};
/// 0-based position of the quote among the received values.
inline constexpr uint32_t QuoteValueIndex(RecordKind kind) {
  return kind == RecordKind::Extended ? 3 : 0;
}

// ---- ArchiveIndex and DaySlots --------------------------------------------

inline constexpr uint32_t kIndexEntryCount = 4096;
inline constexpr uint32_t kIndexEntrySize = 42;
inline constexpr uint32_t kArchiveIndexSize = kIndexEntryCount * kIndexEntrySize;  // 172032
static_assert(kArchiveIndexSize == 172032);

/// Bytes of one instrument's DaySlot: 58440 or 292200.
inline constexpr uint64_t DaySlotSize(RecordKind kind) {
  return static_cast<uint64_t>(kDaysPerSlot) * SlotRecordSize(kind);
}
/// File offset of the DaySlot of index entry ENTRY.
inline constexpr uint64_t DaySlotOffset(RecordKind kind, uint32_t entry) {
  return kArchiveIndexSize + entry * DaySlotSize(kind);
}
/// File offset of the record of archive day DAY in the DaySlot of ENTRY.
inline constexpr uint64_t DayRecordOffset(RecordKind kind, uint32_t entry, uint32_t day) {
  return DaySlotOffset(kind, entry) + static_cast<uint64_t>(day) * SlotRecordSize(kind);
}
/// Length of a data.db built for INSTRUMENTS index entries.
inline constexpr uint64_t QuoteFileSize(RecordKind kind, uint32_t instruments) {
  return DaySlotOffset(kind, instruments);
}

// Fields of an ArchiveIndexEntry (offset inside the entry).
inline constexpr uint32_t kEntryNumberOffset = 0;          // signed 32-bit
inline constexpr uint32_t kEntryFirstDayOffset = 4;        // unsigned 16-bit day number
inline constexpr uint32_t kEntryLastDayOffset = 6;         // unsigned 16-bit day number
inline constexpr uint32_t kEntryReservedOffset = 8;        // 8 bytes, zero
inline constexpr uint32_t kEntryLastValueOffset = 16;      // signed 64-bit, units of 0.0001
inline constexpr uint32_t kEntryPreviousValueOffset = 24;  // signed 64-bit, units of 0.0001
inline constexpr uint32_t kEntryPreviousDayOffset = 32;    // unsigned 16-bit day number
inline constexpr uint32_t kEntryChangeOffset = 34;         // signed 64-bit, units of 0.0001 %

/// Bytes 6-7 of the last entry hold 1 once the file has been written.
inline constexpr uint32_t kMarkEntry = kIndexEntryCount - 1;
inline constexpr uint32_t kMarkOffset = kMarkEntry * kIndexEntrySize + kEntryLastDayOffset;
static_assert(kMarkOffset == 171996);
inline constexpr uint16_t kMarkValue = 1;

/// The change stored for an instrument without a previous value (-100.0000).
inline constexpr int64_t kChangeWithoutPrevious = -1000000;

/// One ArchiveIndexEntry, decoded.
struct ArchiveIndexEntry {
  int32_t number = 0;
  uint16_t firstDay = 0;
  uint16_t lastDay = 0;
  int64_t lastValue = 0;
  int64_t previousValue = 0;
  uint16_t previousDay = 0;
  int64_t change = 0;

  bool operator==(const ArchiveIndexEntry&) const = default;
};

/// The ArchiveIndex image: the first 172032 bytes of data.db, held in memory.
class ArchiveIndex {
 public:
  ArchiveIndex() { bytes_.fill(0); }

  uint8_t* Bytes() { return bytes_.data(); }
  const uint8_t* Bytes() const { return bytes_.data(); }
  static constexpr uint32_t Size() { return kArchiveIndexSize; }

  /// Entry K (0 to 4095).
  ArchiveIndexEntry Entry(uint32_t k) const;
  void SetEntry(uint32_t k, const ArchiveIndexEntry& entry);

  /// Writes the mark into bytes 6-7 of entry 4095.
  void SetMark() { StoreLe16(bytes_.data() + kMarkOffset, kMarkValue); }
  uint16_t Mark() const { return LoadLe16(bytes_.data() + kMarkOffset); }

  /// Number of used entries: those before the first whose number is 0.
  uint32_t UsedEntries() const;

 private:
  std::array<uint8_t, kArchiveIndexSize> bytes_;
};

/// The change of an instrument as the index stores it: (last − previous) ×
/// 100 / previous in units of 0.0001, computed in floating point and rounded
/// to the nearest unit, ties to even; kChangeWithoutPrevious when PREVIOUS is 0.
int64_t IndexChange(int64_t last, int64_t previous);

}  // namespace kestrova::db
