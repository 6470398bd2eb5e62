#include "db/quote_file_builder.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "db/file_mapping_stream.h"
#include "db/received_archive.h"
#include "install/dates.h"
#include "platform/user_locale.h"

namespace kestrova::db {

namespace {

const char kMappingOpen[] = "<P>------------------------- FILE MAPING ----------------------------";
const char kMappingClose[] = "</P>------------------------- FILE MAPING ----------------------------";
const char kFailure[] = "EXCEPT Line 3972: ";

/// What one entry's records left behind.
struct EntryRecords {
  uint16_t firstDay = 0;  // archive day of the first stored record
  bool any = false;
  uint16_t currentDay = 0, previousDay = 0;
  uint32_t currentValue = 0, previousValue = 0;
  uint32_t outOfRange = 0;  // records dated past the DaySlot
  size_t cutShortBytes = 0;  // bytes of a record cut short at the end
};

/// Stores the records of CONTENT into SLOT (the entry's DaySlot) in their
/// order; a later record for a day replaces an earlier one.
template <RecordKind kKind>
EntryRecords StoreRecords(const std::vector<uint8_t>& content, uint8_t* slot) {
  constexpr uint32_t in = ReceivedRecordSize(kKind);
  constexpr uint32_t out = SlotRecordSize(kKind);
  EntryRecords r;
  const size_t whole = content.size() / in;
  r.cutShortBytes = content.size() % in;
  const uint8_t* p = content.data();
  for (size_t i = 0; i < whole; ++i, p += in) {
    uint16_t day = LoadLe16(p);
    if (day >= kDaysPerSlot) {
      ++r.outOfRange;
      continue;
    }
    r.previousDay = r.currentDay;
    r.previousValue = r.currentValue;
    r.currentDay = day;
    r.currentValue = LoadLe32(p + 2 + 4 * QuoteValueIndex(kKind));
    uint8_t* record = slot + static_cast<size_t>(day) * out;
    if constexpr (kKind == RecordKind::Extended) {
      for (uint32_t v = 0; v < 5; ++v) StoreLe32(record + 4 * v, LoadLe32(p + 2 + 4 * kSlotValueOrder[v]));
    } else {
      StoreLe32(record, r.currentValue);
    }
    if (!r.any) {
      r.firstDay = day;
      r.any = true;
    }
  }
  return r;
}

long long ElapsedMs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                               since)
      .count();
}

}  // namespace

std::string QuoteLogText(int64_t value) {
  bool negative = value < 0;
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  std::string text = (negative ? "-" : "") + std::to_string(magnitude / 10000);
  uint64_t fraction = magnitude % 10000;
  if (fraction != 0) {
    std::string digits = std::to_string(fraction + 10000).substr(1);
    digits.erase(digits.find_last_not_of('0') + 1);
    text += platform::TheUserLocale().decimalSeparator + digits;
  }
  return text;
}

bool BuildQuoteFile(int fd, const std::string& mappingName, RecordKind kind,
                    std::span<const uint8_t> archive, ArchiveIndex& image, logs::WorkerLog& log,
                    std::vector<std::string>* failureLines) {
  auto fail = [&](const std::string& line) {
    log.Failure(line);
    if (failureLines != nullptr) failureLines->push_back(line);
  };
  const auto started = std::chrono::steady_clock::now();
  std::unique_ptr<TFileMappingStream_San> stream;
  bool result = false;
  try {
    ReceivedArchive zip(archive);
    const uint64_t count = zip.EntryCount();
    const uint32_t entries = static_cast<uint32_t>(std::min<uint64_t>(count, kIndexEntryCount));

    stream = std::make_unique<TFileMappingStream_San>(
        fd, static_cast<uint32_t>(QuoteFileSize(kind, entries)), mappingName);
    if (stream->AlreadyExisted()) {
      // Another stream of this process holds the name: its object maps some
      // other file, which must receive neither this group's records nor its
      // index, so the stream goes before the index would be written into it.
      stream.reset();
      throw FileMappingError("The filemapping \"" + mappingName + "\" is already in use");
    }
    log.Detail(kMappingOpen);
    if (count > entries) {
      fail(std::string(kFailure) + "archiwum ma " + std::to_string(count) +
                  " wpisów, indeks mieści " + std::to_string(kIndexEntryCount) + "; pominięto " +
                  std::to_string(count - entries));
    }

    std::vector<uint8_t> content;
    for (uint32_t l = 0; l < entries; ++l) {
      zip.Extract(l, content);
      const std::string fileName = EntryFileName(zip.EntryName(l));
      log.Detail("FN >" + fileName + "<");
      const std::string numberText = EntryNumberText(fileName);
      log.Detail("NRID >" + numberText + "<");

      ArchiveIndexEntry entry;
      entry.number = InstrumentNumber(numberText);
      EntryRecords records;
      if (entry.number > 1) {
        uint8_t* slot = stream->Memory() + DaySlotOffset(kind, l);
        records = kind == RecordKind::Extended ? StoreRecords<RecordKind::Extended>(content, slot)
                                               : StoreRecords<RecordKind::Ordinary>(content, slot);
        if (records.any) entry.firstDay = ArchiveDayToDayNumber(records.firstDay);
        if (records.outOfRange > 0) {
          fail(std::string(kFailure) + fileName + ": pominięto " +
                      std::to_string(records.outOfRange) +
                      " rekordów spoza zakresu dat (po 2029-12-31)");
        }
        if (records.cutShortBytes > 0) {
          fail(std::string(kFailure) + fileName + ": pominięto niepełny rekord (" +
                      std::to_string(records.cutShortBytes) + " B) na końcu");
        }
      }
      entry.lastDay = ArchiveDayToDayNumber(records.currentDay);
      entry.previousDay = ArchiveDayToDayNumber(records.previousDay);
      entry.lastValue = records.currentValue;
      entry.previousValue = records.previousValue;
      entry.change = IndexChange(entry.lastValue, entry.previousValue);
      image.SetEntry(l, entry);

      if (log.DetailedLog()) {
        const std::string previousDate = install::DataNaTekst(entry.previousDay);
        log.Detail(previousDate + " " + QuoteLogText(entry.previousValue));
        log.Detail(install::DataNaTekst(entry.lastDay) + " " + QuoteLogText(entry.lastValue));
        log.Detail("Zapis daty " + std::to_string(l) + " " + previousDate);
      }
    }
    log.Detail("Extract time " + std::to_string(ElapsedMs(started)) + "ms");
    result = true;
  } catch (const std::exception& e) {
    fail(std::string(kFailure) + e.what());
    result = false;
  }
  if (stream) {
    image.SetMark();
    stream->Seek(0, soFromBeginning);
    if (stream->Write(image.Bytes(), static_cast<int32_t>(image.Size())) !=
        static_cast<int32_t>(image.Size())) {
      fail(std::string(kFailure) + "zapis indeksu niepełny");
      result = false;
    }
    stream.reset();
    log.Detail(kMappingClose);
  }
  return result;
}

}  // namespace kestrova::db
