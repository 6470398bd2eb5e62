#include "db/quote_file_reader.h"

#include <cstring>
#include <system_error>

#include "platform/host_file.h"

namespace kestrova::db {

bool QuoteFileReader::Open(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  platform::HostFile host = platform::HostFile::OpenForRead(file, ec);
  if (!host.IsOpen()) {
    error = file.string() + ": " + ec.message();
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
    error = file.string() + ": shorter than the index of a quote file (" +
            std::to_string(kArchiveIndexSize) + " bytes)";
    return false;
  }
  std::memcpy(index_.Bytes(), view_.Data(), kArchiveIndexSize);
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

bool QuoteFileReader::EmptyRecord(const uint8_t* record, uint32_t length) {
  // Records are 4 or 20 bytes: OR them together a word at a time and test
  // once, since a reader passes over every day of every slot.
  uint32_t bits = 0;
  uint32_t i = 0;
  for (; i + sizeof(uint32_t) <= length; i += sizeof(uint32_t)) {
    uint32_t word;
    std::memcpy(&word, record + i, sizeof word);
    bits |= word;
  }
  for (; i < length; ++i) bits |= record[i];
  return bits == 0;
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
  const uint32_t length = SlotRecordSize(kind);
  const uint32_t values = ValuesPerRecord(kind);
  for (uint32_t day = 0; day < kDaysPerSlot; ++day) {
    const uint8_t* record = Record(kind, entry, day);
    if (EmptyRecord(record, length)) continue;
    DayRecord r;
    r.dayNumber = ArchiveDayToDayNumber(day);
    for (uint32_t v = 0; v < values; ++v) r.values[v] = LoadLe32(record + 4 * v);
    days.push_back(r);
  }
  return days;
}

}  // namespace kestrova::db
