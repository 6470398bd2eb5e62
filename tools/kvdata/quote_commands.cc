// kvdata build / index / dump / check: the quote files (data.db) for support
// staff and scripts. Output is plain text, one record per line, fields
// separated by a tab; numbers use "." whatever the locale, so that scripts
// can rely on them.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "base/dates.h"
#include "db/quote_file_layout.h"
#include "db/quote_file_reader.h"
#include "db/received_archive.h"
#include "logs/worker_log.h"
#include "net/archive_merge.h"
#include "platform/file_mapping.h"
#include "platform/file_system.h"
#include "platform/host_file.h"
#include "tools/kvdata/commands.h"

namespace kestrova::tools {

namespace {

/// A value on the four-decimal scale: "123.4567", "-100.0000".
std::string Decimal(int64_t value) {
  const bool negative = value < 0;
  // The negation is done on the unsigned value, because negating the smallest int64_t as a signed
  // number would overflow.
  const uint64_t magnitude =
      negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // Adding 10000 gives five digits, and cutting the first keeps the leading zeros: 1230045 leaves
  // 45, then 10045, then "0045", printed as "123.0045". The sign is written separately, so -5
  // becomes "-0.0005" although its whole part is 0.
  std::string fraction = std::to_string(magnitude % 10000 + 10000).substr(1);
  return (negative ? "-" : "") + std::to_string(magnitude / 10000) + "." + fraction;
}

std::string Date(uint16_t dayNumber) { return base::DataNaTekst(dayNumber); }

using QuoteFile = db::QuoteFileReader;

/// Maps the whole of FILE for reading; false when it cannot be read or is empty.
bool MapWholeFile(const std::string& file, platform::FileMappingView& view) {
  std::error_code error;
  platform::HostFile input = platform::HostFile::OpenForRead(file, error);
  if (!input.IsOpen()) return false;
  // Size 0 asks for the file's own length, as in the Windows call of this name. An empty file
  // cannot be mapped that way, so false does not yet mean unreadable; KvdataBuild tells the two
  // apart.
  platform::FileMappingResult mapping =
      platform::CreateFileMapping(input.Descriptor(), platform::kPageReadOnly, 0, "");
  if (!mapping.handle) return false;
  uint32_t code = 0;
  view = platform::FileMappingView::Map(mapping.handle, platform::kFileMapRead, &code);
  return view.Valid();
}

}  // namespace

int KvdataBuild(const Arguments& args) {
  if (args.size() != 3) {
    std::cerr << "usage: kvdata build ARCHIVE GROUP OUT\n";
    return 2;
  }
  const std::string& archiveFile = args[0];
  const std::string& group = args[1];
  const platform::NativePath out = args[2];
  // The archive is mapped, not copied: the build reads it once, in place.
  platform::FileMappingView archiveView;
  std::vector<uint8_t> emptyArchive;
  std::span<const uint8_t> archive;
  if (!MapWholeFile(archiveFile, archiveView)) {
    if (!platform::IsRegularFile(archiveFile) || platform::FileSize(archiveFile) != 0u) {
      std::cerr << "kvdata build: cannot read " << archiveFile << "\n";
      return 1;
    }
    archive = emptyArchive;  // an empty file: no archive at all
  } else {
    archive = std::span<const uint8_t>(archiveView.Data(), archiveView.Length());
  }
  logs::WorkerLog silent(nullptr, false, false);
  std::vector<std::string> failures;
  db::ArchiveIndex image;
  const bool built =
      net::BuildDataFile(out, db::RecordKindOfGroup(group), net::UpdatesMappingName(group), archive,
                         image, silent, {}, &failures);
  for (const std::string& line : failures) std::cerr << "kvdata build: " << line << "\n";
  if (!built) {
    std::cerr << "kvdata build: " << out.string() << " was not built";
    if (platform::IsDirectory(out)) {
      std::cerr << ": it is a folder, not a file";
    } else if (platform::IsRegularFile(out)) {
      std::cerr << "; the existing file is unchanged";
    }
    std::cerr << "\n";
    return 1;
  }
  return 0;
}

int KvdataIndex(const Arguments& args) {
  if (args.size() != 1) {
    std::cerr << "usage: kvdata index FILE\n";
    return 2;
  }
  QuoteFile file;
  std::string error;
  if (!file.Open(args[0], error)) {
    std::cerr << "kvdata index: " << error << "\n";
    return 1;
  }
  // Only entries 0 to used - 1 are listed, in file order and without sorting. Scripts depend on
  // the order of the columns, so a new one belongs at the end.
  const uint32_t used = file.Index().UsedEntries();
  for (uint32_t k = 0; k < used; ++k) {
    const db::ArchiveIndexEntry e = file.Index().Entry(k);
    std::cout << k << '\t' << e.number << '\t' << Date(e.firstDay) << '\t' << Date(e.lastDay)
              << '\t' << Date(e.previousDay) << '\t' << Decimal(e.lastValue) << '\t'
              << Decimal(e.previousValue) << '\t' << Decimal(e.change) << '\n';
  }
  return 0;
}

int KvdataDump(const Arguments& args) {
  if (args.size() != 2) {
    std::cerr << "usage: kvdata dump FILE NUMBER\n";
    return 2;
  }
  // A result of 0 is accepted only if the argument was exactly "0", since text that is no number
  // also gives 0. This is checked before the file is opened and counts as wrong usage, hence 2.
  const int32_t number = db::InstrumentNumber(args[1]);
  if (number == 0 && args[1] != "0") {
    std::cerr << "kvdata dump: \"" << args[1] << "\" is not an instrument number\n";
    return 2;
  }
  QuoteFile file;
  std::string error;
  if (!file.Open(args[0], error)) {
    std::cerr << "kvdata dump: " << error << "\n";
    return 1;
  }
  // The kind is worked out from the file's size, and Days cannot read the records without it.
  const std::optional<db::RecordKind> kind = file.KindFromSize();
  if (!kind) {
    std::cerr << "kvdata dump: " << args[0] << ": its size fits no quote file\n";
    return 1;
  }
  const std::optional<uint32_t> entry = file.FindEntry(number);
  if (!entry) {
    std::cerr << "kvdata dump: no instrument " << number << " in " << args[0] << "\n";
    return 1;
  }
  for (const db::DayRecord& day : file.Days(*kind, *entry)) {
    std::cout << Date(day.dayNumber) << '\t' << Decimal(day.values[0]);
    // A line has two fields for an ordinary file and six for an extended one; the extra values are
    // printed without the decimal scaling.
    if (*kind == db::RecordKind::Extended) {
      // Values 1, 2, 3 and 5, as stored, after the quote.
      for (uint32_t v = 1; v < 5; ++v) std::cout << '\t' << day.values[v];
    }
    std::cout << '\n';
  }
  return 0;
}

// Collects all problems instead of stopping at the first, and prints them to standard output
// because they are the command's result. Even a file that cannot be opened is reported there.
int KvdataCheck(const Arguments& args) {
  if (args.size() != 1) {
    std::cerr << "usage: kvdata check FILE\n";
    return 2;
  }
  QuoteFile file;
  std::string error;
  if (!file.Open(args[0], error)) {
    std::cout << error << "\n";
    return 1;
  }
  std::vector<std::string> problems;
  const db::ArchiveIndex& index = file.Index();
  const uint32_t used = index.UsedEntries();
  if (index.Mark() != db::kMarkValue) {
    problems.push_back("the mark (bytes 6-7 of index entry 4095) is " +
                       std::to_string(index.Mark()) + ", not 1: the file was not finished");
  }
  // Without a kind the slots cannot be located, so a size that fits neither layout is reported and
  // the record check is left out.
  const std::optional<db::RecordKind> kind = file.KindFromSize();
  if (!kind) {
    problems.push_back("the size " + std::to_string(file.Size()) + " does not fit the " +
                       std::to_string(used) + " used index entries: expected " +
                       std::to_string(db::QuoteFileSize(db::RecordKind::Ordinary, used)) +
                       " (ordinary group) or " +
                       std::to_string(db::QuoteFileSize(db::RecordKind::Extended, used)) +
                       " (Akcje, Indexy_GPW, NC)");
  } else {
    const uint32_t slots = file.SlotCount(*kind);
    for (uint32_t k = 0; k < slots; ++k) {
      // There may be more slots than used entries. Those beyond get a blank entry, which makes the
      // code below demand that they hold no records at all.
      const db::ArchiveIndexEntry e = k < used ? index.Entry(k) : db::ArchiveIndexEntry{};
      // First day 0 is an instrument without records: its whole slot must be empty.
      const bool holdsRecords = k < used && e.number > 1 && e.firstDay != 0;
      // The days the index gives; the last day of entry 4095 is the mark.
      uint32_t low = 0, high = db::kDaysPerSlot - 1;
      if (holdsRecords) {
        // The cast keeps the difference within 16 bits: a day just before the archive's day zero
        // gives -1 and so 65535. Such values are cut to the slot's length before they are used as
        // bounds.
        const uint32_t first = static_cast<uint16_t>(e.firstDay - db::kArchiveDayZero);
        const uint32_t last = static_cast<uint16_t>(e.lastDay - db::kArchiveDayZero);
        // Days stored in reverse still give a range: first 20 and last 10 become 10 to 20. The
        // mark entry has no last day of its own, so everything from its first day to the slot's
        // end is accepted.
        low = k == db::kMarkEntry ? first : std::min(first, last);
        high = k == db::kMarkEntry ? db::kDaysPerSlot - 1 : std::max(first, last);
      }
      uint32_t outside = 0, firstOutside = 0;
      // Only the days outside the instrument's own are read, and only they
      // are brought in: on a file not yet in memory the rest stays on disk.
      auto countRecords = [&](uint32_t from, uint32_t to) {
        file.PrefetchDays(*kind, k, from, to);
        // The range excludes TO, and a result of TO or more means no further record. Going on from
        // day + 1 keeps a record from being counted twice.
        for (uint32_t day = file.NextRecordDay(*kind, k, from, to); day < to;
             day = file.NextRecordDay(*kind, k, day + 1, to)) {
          if (outside++ == 0) firstOutside = day;
        }
      };
      if (holdsRecords) {
        // The index's days may lie past the slot's end: the slot stops there.
        countRecords(0, std::min(low, db::kDaysPerSlot));
        // With own days 10 to 20 the two ranges are 0 to 9 and 21 to the slot's end, so neither
        // boundary day is counted. Going through the lower range first makes firstOutside the
        // earliest stray record.
        countRecords(std::min(high + 1, db::kDaysPerSlot), db::kDaysPerSlot);
      } else {
        countRecords(0, db::kDaysPerSlot);
      }
      if (outside > 0) {
        problems.push_back("index entry " + std::to_string(k) + " (instrument " +
                           std::to_string(e.number) + "): " + std::to_string(outside) +
                           " records outside its days " +
                           (holdsRecords ? Date(db::ArchiveDayToDayNumber(low)) + " to " +
                                               Date(db::ArchiveDayToDayNumber(high))
                                         : std::string("(it may hold none)")) +
                           ", the first on " + Date(db::ArchiveDayToDayNumber(firstOutside)));
      }
    }
  }
  for (const std::string& p : problems) std::cout << args[0] << ": " << p << "\n";
  return problems.empty() ? 0 : 1;
}

}  // namespace kestrova::tools
