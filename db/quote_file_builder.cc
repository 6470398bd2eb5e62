#include "db/quote_file_builder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <vector>

#include "base/dates.h"
#include "db/file_mapping_stream.h"
#include "db/received_archive.h"
#include "platform/host_file.h"
#include "platform/user_locale.h"

namespace kestrova::db {

namespace {

const char kMappingOpen[] = "<P>------------------------- FILE MAPING ----------------------------";
const char kMappingClose[] =
    "</P>------------------------- FILE MAPING ----------------------------";
const char kFailure[] = "EXCEPT Line 3972: ";

/// What one entry's records left behind.
struct EntryRecords {
  uint16_t firstDay = 0;  // archive day of the first stored record
  bool any = false;
  uint16_t currentDay = 0, previousDay = 0;
  uint32_t currentValue = 0, previousValue = 0;
  uint32_t outOfRange = 0;   // records dated past the DaySlot
  size_t cutShortBytes = 0;  // bytes of a record cut short at the end
  // The days the stored records span (when ANY): the only part of the
  // slot image that is not zero.
  uint32_t lowDay = kDaysPerSlot, highDay = 0;
};

/// Takes an entry's content as it is inflated, piece by piece, and stores
/// its records in their order into a DaySlot image held in memory; a later
/// record for a day replaces an earlier one. A record split between two
/// pieces is put together from both.
template <RecordKind kKind>
class SlotFiller : public EntrySink {
 public:
  static constexpr uint32_t kIn = ReceivedRecordSize(kKind);
  static constexpr uint32_t kOut = SlotRecordSize(kKind);

  /// SLOT: DaySlotSize(kKind) bytes, all zero.
  explicit SlotFiller(uint8_t* slot) : slot_(slot) {}

  void Take(const uint8_t* data, size_t size) override {
    if (size == 0) return;  // an empty entry hands over no bytes at all
    if (carried_ > 0) {
      const size_t more = std::min<size_t>(kIn - carried_, size);
      std::memcpy(carry_ + carried_, data, more);
      carried_ += static_cast<uint32_t>(more);
      data += more;
      size -= more;
      if (carried_ < kIn) return;
      Store(carry_);
      carried_ = 0;
    }
    // Until the first stored record each record goes the careful way (it
    // sets the first day); after it, whole runs go the quick way.
    for (; !records_.any && size >= kIn; data += kIn, size -= kIn) Store(data);
    const size_t whole = size / kIn;
    StoreRun(data, whole);
    data += whole * kIn;
    size -= whole * kIn;
    std::memcpy(carry_, data, size);
    carried_ = static_cast<uint32_t>(size);
  }

  EntryRecords Finish() {
    records_.cutShortBytes = carried_;
    return records_;
  }

 private:
  void Store(const uint8_t* p) {
    uint16_t day = LoadLe16(p);
    if (day >= kDaysPerSlot) {
      ++records_.outOfRange;
      return;
    }
    records_.previousDay = records_.currentDay;
    records_.previousValue = records_.currentValue;
    records_.currentDay = day;
    records_.currentValue = LoadLe32(p + 2 + 4 * QuoteValueIndex(kKind));
    Place(day, p);
    records_.lowDay = std::min<uint32_t>(records_.lowDay, day);
    records_.highDay = std::max<uint32_t>(records_.highDay, day);
    if (!records_.any) {
      records_.firstDay = day;
      records_.any = true;
    }
  }

  /// Stores the record at P into its day's place in the slot.
  void Place(uint32_t day, const uint8_t* p) {
    uint8_t* record = slot_ + static_cast<size_t>(day) * kOut;
    if constexpr (kKind == RecordKind::Extended) {
      for (uint32_t v = 0; v < 5; ++v)
        StoreLe32(record + 4 * v, LoadLe32(p + 2 + 4 * kSlotValueOrder[v]));
    } else {
      std::memcpy(record, p + 2, 4);  // the value, little-endian in both
    }
  }

  /// Stores the COUNT whole records at P, after the first stored one: a
  /// tight loop that only places them and remembers where the last two
  /// stored ones are; the current and previous record are taken from
  /// those at the end, as Store would have left them.
  void StoreRun(const uint8_t* p, size_t count) {
    const uint8_t* last = nullptr;
    const uint8_t* beforeLast = nullptr;
    uint32_t outOfRange = 0;
    uint32_t low = records_.lowDay, high = records_.highDay;
    for (const uint8_t* end = p + count * kIn; p != end; p += kIn) {
      const uint32_t day = LoadLe16(p);
      if (day >= kDaysPerSlot) {
        ++outOfRange;
        continue;
      }
      Place(day, p);
      low = std::min(low, day);
      high = std::max(high, day);
      beforeLast = last;
      last = p;
    }
    records_.outOfRange += outOfRange;
    records_.lowDay = low;
    records_.highDay = high;
    if (last == nullptr) return;
    if (beforeLast != nullptr) {
      records_.previousDay = LoadLe16(beforeLast);
      records_.previousValue = LoadLe32(beforeLast + 2 + 4 * QuoteValueIndex(kKind));
    } else {
      records_.previousDay = records_.currentDay;
      records_.previousValue = records_.currentValue;
    }
    records_.currentDay = LoadLe16(last);
    records_.currentValue = LoadLe32(last + 2 + 4 * QuoteValueIndex(kKind));
  }

  uint8_t* slot_;
  EntryRecords records_;
  uint8_t carry_[kIn] = {};
  uint32_t carried_ = 0;
};

/// Reads and discards an entry whose records are never stored; its content
/// is still read to the end, so that damage in it fails the build as before.
class Discard : public EntrySink {
 public:
  void Take(const uint8_t*, size_t) override {}
};

/// What the build of one entry gave: its names, its index entry and the
/// failure lines it earned, or the failure that stopped the build.
struct EntryOutcome {
  std::string fileName, numberText;
  ArchiveIndexEntry entry;
  std::vector<std::string> failures;
  std::string fatal;  // the entry could not be read: the build stops here
  bool done = false;
};

/// Stores SIZE bytes at OFFSET of the file FD, resuming after a partial
/// write; throws when the file takes no more.
void StoreAt(int fd, const uint8_t* data, size_t size, uint64_t offset) {
  std::error_code error;
  if (!platform::WriteAllAt(fd, data, size, offset, error)) throw std::system_error(error);
}

/// Builds entry L of ZIP: its records go into SLOT_IMAGE (DaySlotSize bytes,
/// zero on entry and again on return), which is then stored whole as the
/// entry's DaySlot of the file FD, whose mapping holds the space reserved.
/// The whole slot is written, zero days included, so the file's space is
/// written from end to end and stays in one piece on disk (an old file of
/// that kind is quick to replace); one store per slot also spares a page
/// fault per page of the mapping.
EntryOutcome BuildEntry(ReceivedArchive& zip, uint32_t l, RecordKind kind, int fd,
                        std::vector<uint8_t>& slotImage) {
  EntryOutcome out;
  EntryRecords touched;
  try {
    out.fileName = EntryFileName(zip.EntryName(l));
    out.numberText = EntryNumberText(out.fileName);
    out.entry.number = InstrumentNumber(out.numberText);
    EntryRecords& records = touched;
    if (out.entry.number > 1) {
      if (kind == RecordKind::Extended) {
        SlotFiller<RecordKind::Extended> filler(slotImage.data());
        zip.Read(l, filler);
        records = filler.Finish();
      } else {
        SlotFiller<RecordKind::Ordinary> filler(slotImage.data());
        zip.Read(l, filler);
        records = filler.Finish();
      }
      if (records.any) out.entry.firstDay = ArchiveDayToDayNumber(records.firstDay);
      if (records.outOfRange > 0) {
        out.failures.push_back(std::string(kFailure) + out.fileName + ": pominięto " +
                               std::to_string(records.outOfRange) +
                               " rekordów spoza zakresu dat (po 2029-12-31)");
      }
      if (records.cutShortBytes > 0) {
        out.failures.push_back(std::string(kFailure) + out.fileName +
                               ": pominięto niepełny rekord (" +
                               std::to_string(records.cutShortBytes) + " B) na końcu");
      }
    } else {
      Discard nothing;
      zip.Read(l, nothing);
    }
    out.entry.lastDay = ArchiveDayToDayNumber(records.currentDay);
    out.entry.previousDay = ArchiveDayToDayNumber(records.previousDay);
    out.entry.lastValue = records.currentValue;
    out.entry.previousValue = records.previousValue;
    out.entry.change = IndexChange(out.entry.lastValue, out.entry.previousValue);
    StoreAt(fd, slotImage.data(), slotImage.size(), DaySlotOffset(kind, l));
    out.done = true;
  } catch (const std::exception& e) {
    out.fatal = e.what();
    touched = EntryRecords{.any = true, .lowDay = 0, .highDay = kDaysPerSlot - 1};
  }
  // Only the days between the lowest and the highest stored record can
  // hold anything: the rest of the image is zero still.
  if (touched.any) {
    const size_t record = SlotRecordSize(kind);
    std::fill(slotImage.begin() + static_cast<ptrdiff_t>(touched.lowDay * record),
              slotImage.begin() + static_cast<ptrdiff_t>((touched.highDay + 1) * record), 0);
  }
  return out;
}

/// Builds the entries FIRST, FIRST + STEP, ... below ENTRIES of the archive
/// in BYTES (read through OPENED when given) into OUTCOMES, stopping at the
/// first entry that cannot be read (or once STOP is set by another worker
/// that met one).
void BuildEntries(std::span<const uint8_t> bytes, ReceivedArchive* opened, uint32_t first,
                  uint32_t step, uint32_t entries, RecordKind kind, int fd,
                  std::vector<EntryOutcome>& outcomes, std::atomic<uint32_t>& stop,
                  std::vector<std::atomic<bool>>& stored) {
  try {
    // A reader of the archive is opened once per worker (opening reads the
    // whole central directory); the caller's own one serves its thread.
    std::optional<ReceivedArchive> own;
    ReceivedArchive& zip = opened != nullptr ? *opened : own.emplace(bytes);
    std::vector<uint8_t> slotImage(DaySlotSize(kind), 0);
    for (uint32_t l = first; l < entries && l < stop.load(); l += step) {
      outcomes[l] = BuildEntry(zip, l, kind, fd, slotImage);
      stored[l].store(true, std::memory_order_release);
      if (!outcomes[l].done) {
        uint32_t seen = stop.load();
        while (l < seen && !stop.compare_exchange_weak(seen, l)) {
        }
        return;
      }
    }
  } catch (const std::exception& e) {
    outcomes[first].fatal = e.what();
    uint32_t seen = stop.load();
    while (first < seen && !stop.compare_exchange_weak(seen, first)) {
    }
  }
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

    // Entries are independent: two workers inflate and store them at once,
    // each through its own reader of the archive. Their outcomes are logged
    // and put into the index in the archive's order afterwards.
    std::vector<EntryOutcome> outcomes(entries);
    std::atomic<uint32_t> stop{entries};
    const uint32_t workers = entries >= 2 && std::thread::hardware_concurrency() >= 2 ? 2 : 1;
    std::vector<std::atomic<bool>> stored(entries);
    {
      // The slots stored so far from the start go to disk in the
      // background, some megabytes at a time, while the next ones are built,
      // so that the flush before the rename waits for little. It is one
      // thread of its own: a worker that started the writing itself would
      // wait whenever the disk is busy.
      std::jthread writeBack([&](std::stop_token stopping) {
        constexpr uint64_t kBatch = 8 << 20;
        std::mutex idle;
        std::condition_variable_any nap;
        uint32_t from = 0, upTo = 0;
        for (;;) {
          const bool last = stopping.stop_requested();
          while (upTo < entries && stored[upTo].load(std::memory_order_acquire)) ++upTo;
          const uint64_t begin = DaySlotOffset(kind, from), end = DaySlotOffset(kind, upTo);
          if (end - begin >= kBatch || (last && end > begin)) {
            platform::StartWriteBack(fd, begin, end - begin);
            from = upTo;
          }
          if (last) return;
          std::unique_lock lock(idle);
          nap.wait_for(lock, stopping, std::chrono::milliseconds(2), [] { return false; });
        }
      });
      std::vector<std::jthread> helpers;
      for (uint32_t w = 1; w < workers; ++w) {
        helpers.emplace_back([&, w] {
          BuildEntries(archive, nullptr, w, workers, entries, kind, fd, outcomes, stop, stored);
        });
      }
      BuildEntries(archive, &zip, 0, workers, entries, kind, fd, outcomes, stop, stored);
      for (std::jthread& helper : helpers) helper.join();
      writeBack.request_stop();
    }
    const uint32_t built = stop.load();
    // What a worker built past an entry that stopped the build is not part
    // of the file: the file holds the entries before it, as if built in order.
    for (uint32_t l = built + 1; l < entries; ++l) {
      if (outcomes[l].done)
        std::memset(stream->Memory() + DaySlotOffset(kind, l), 0, DaySlotSize(kind));
    }
    for (uint32_t l = 0; l < built; ++l) {
      const EntryOutcome& o = outcomes[l];
      log.Detail("FN >" + o.fileName + "<");
      log.Detail("NRID >" + o.numberText + "<");
      for (const std::string& line : o.failures) fail(line);
      image.SetEntry(l, o.entry);
      if (log.DetailedLog()) {
        const std::string previousDate = base::DataNaTekst(o.entry.previousDay);
        log.Detail(previousDate + " " + QuoteLogText(o.entry.previousValue));
        log.Detail(base::DataNaTekst(o.entry.lastDay) + " " + QuoteLogText(o.entry.lastValue));
        log.Detail("Zapis daty " + std::to_string(l) + " " + previousDate);
      }
    }
    if (built < entries) throw ReceivedArchiveError(outcomes[built].fatal);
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
