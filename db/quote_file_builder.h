// Building a group's data.db from the archive received from the data server:
// every entry becomes one index entry and one DaySlot, each record stored at
// the position its own day gives it, through one mapping of the whole file.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "db/quote_file_layout.h"
#include "logs/worker_log.h"

namespace kestrova::db {

/// Fills the open, empty, read/write file FD from ARCHIVE (a ZIP archive in
/// memory) with records of KIND, through a mapping named MAPPING_NAME, and
/// fills IMAGE with the index. The mapping is made at the file's final size
/// first (the space is reserved then); each entry is read as a stream of
/// records into its DaySlot, assembled in memory and stored whole, so memory
/// stays bounded whatever an entry claims; two entries are built at once.
/// At the end the mark goes into IMAGE and IMAGE is written at offset 0
/// through the mapping. Returns true when every entry was read whole.
/// Writes the detailed lines of the build and its failure lines to LOG in
/// the archive's order; FD stays open.
///
/// What the received data cannot ask of the file:
///  - only the first 4096 entries are built (the index has no room for more);
///    a failure line names how many were left out;
///  - a record dated on archive day 14610 or later lies outside its DaySlot:
///    it is neither stored nor counted as first, last or previous record, so
///    that the index describes exactly the records the file holds; one failure
///    line per entry that had such records;
///  - a record cut short at the end of an entry is ignored, with a failure line.
/// FAILURE_LINES, when given, receives each failure line as well.
bool BuildQuoteFile(int fd, const std::string& mappingName, RecordKind kind,
                    std::span<const uint8_t> archive, ArchiveIndex& image, logs::WorkerLog& log,
                    std::vector<std::string>* failureLines = nullptr);

/// A quote on the four-decimal scale as a decimal number for the log: the
/// user's decimal separator, no trailing zeros ("123,4567", "12,5", "0").
std::string QuoteLogText(int64_t value);

}  // namespace kestrova::db
