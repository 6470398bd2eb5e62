#include "db/quote_file_reader.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <system_error>

#include "platform/file_system.h"
#include "platform/host_file.h"

namespace kestrova::db {

bool QuoteFileReader::Open(const platform::NativePath& file, std::string& error) {
  std::error_code ec;
  platform::HostFile host = platform::HostFile::OpenForRead(file, ec);
  if (!host.IsOpen()) {
    error = platform::PathText(file) + ": " + ec.message();
    return false;
  }
  platform::FileMappingResult mapping =
      platform::CreateFileMapping(host.Descriptor(), platform::kPageReadOnly, 0, "");
  uint32_t code = mapping.error;
  if (mapping.handle) {
    view_ = platform::FileMappingView::Map(mapping.handle, platform::kFileMapRead, &code);
  }
  // The mapping keeps the file's pages; the descriptor closes with HOST.
  if (!view_.Valid() || view_.Length() < kArchiveIndexSize) {
    view_ = platform::FileMappingView();
    error = platform::PathText(file) + ": shorter than the index of a quote file (" +
            std::to_string(kArchiveIndexSize) + " bytes)";
    return false;
  }
  // The index is read from the same open file, not copied out of the
  // mapping: a read copies cached pages at once, where the mapping would
  // take a fault for every few of its 42 pages first.
  size_t done = 0;
  while (done < kArchiveIndexSize) {
    const std::optional<size_t> n = host.Read(index_.Bytes() + done, kArchiveIndexSize - done, ec);
    if (!n || *n == 0) {
      view_ = platform::FileMappingView();
      error = platform::PathText(file) + ": " +
              (n ? std::string("shorter than its mapping") : ec.message());
      return false;
    }
    done += *n;
  }
  return true;
}

std::optional<RecordKind> QuoteFileReader::KindFromSize() const {
  const uint64_t slots = Size() - kArchiveIndexSize;
  const uint64_t used = index_.UsedEntries();
  auto fits = [&](RecordKind kind, bool exact) {
    const uint64_t slot = DaySlotSize(kind);
    if (slots % slot != 0) return false;
    return exact ? slots / slot == used : slots / slot >= used;
  };
  for (bool exact : {true, false}) {
    if (fits(RecordKind::Extended, exact)) return RecordKind::Extended;
    if (fits(RecordKind::Ordinary, exact)) return RecordKind::Ordinary;
  }
  return std::nullopt;
}

uint32_t QuoteFileReader::SlotCount(RecordKind kind) const {
  return static_cast<uint32_t>((Size() - kArchiveIndexSize) / DaySlotSize(kind));
}

const uint8_t* QuoteFileReader::Record(RecordKind kind, uint32_t entry, uint32_t day) const {
  return view_.Data() + DayRecordOffset(kind, entry, day);
}

const uint8_t* QuoteFileReader::FirstNonZeroByte(const uint8_t* begin, const uint8_t* end) {
  // Bytes up to a word boundary, then blocks of eight words OR-ed together
  // (a slot is mostly zeros: one test per 64 bytes), then the bytes left.
  const uint8_t* p = begin;
  while (p < end && reinterpret_cast<uintptr_t>(p) % sizeof(uint64_t) != 0) {
    if (*p != 0) return p;
    ++p;
  }
  constexpr size_t kBlock = 8 * sizeof(uint64_t);
  while (static_cast<size_t>(end - p) >= kBlock) {
    uint64_t bits = 0;
    for (size_t i = 0; i < kBlock; i += sizeof(uint64_t)) {
      uint64_t word;
      std::memcpy(&word, p + i, sizeof word);
      bits |= word;
    }
    if (bits != 0) break;  // the byte is inside this block
    p += kBlock;
  }
  while (p < end && *p == 0) ++p;
  return p;
}

uint32_t QuoteFileReader::NextRecordDay(RecordKind kind, uint32_t entry, uint32_t from,
                                        uint32_t to) const {
  if (from >= to) return to;
  const uint32_t length = SlotRecordSize(kind);
  const uint8_t* slot = Record(kind, entry, 0);
  const uint8_t* end = slot + static_cast<uint64_t>(to) * length;
  const uint8_t* found = FirstNonZeroByte(slot + static_cast<uint64_t>(from) * length, end);
  // A record is not empty exactly when one of its bytes is not zero.
  return found == end ? to : static_cast<uint32_t>((found - slot) / length);
}

void QuoteFileReader::PrefetchDays(RecordKind kind, uint32_t entry, uint32_t from,
                                   uint32_t to) const {
  if (from >= to) return;
  view_.Prefetch(DayRecordOffset(kind, entry, from),
                 static_cast<size_t>(to - from) * SlotRecordSize(kind));
}

std::optional<uint32_t> QuoteFileReader::FindEntry(int32_t number) const {
  const uint32_t used = index_.UsedEntries();
  for (uint32_t k = 0; k < used; ++k) {
    if (index_.Entry(k).number == number) return k;
  }
  return std::nullopt;
}

std::vector<DayRecord> QuoteFileReader::Days(RecordKind kind, uint32_t entry) const {
  std::vector<DayRecord> days;
  if (!view_.Valid() || entry >= SlotCount(kind)) return days;
  const uint32_t values = ValuesPerRecord(kind);
  PrefetchDays(kind, entry, 0, kDaysPerSlot);
  for (uint32_t day = NextRecordDay(kind, entry, 0, kDaysPerSlot); day < kDaysPerSlot;
       day = NextRecordDay(kind, entry, day + 1, kDaysPerSlot)) {
    const uint8_t* record = Record(kind, entry, day);
    DayRecord r;
    r.dayNumber = ArchiveDayToDayNumber(day);
    for (uint32_t v = 0; v < values; ++v) r.values[v] = LoadLe32(record + 4 * v);
    days.push_back(r);
  }
  return days;
}

}  // namespace kestrova::db
