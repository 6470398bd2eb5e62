// ZapiszIndexNew: copies the summary of every instrument of a group's
// ArchiveIndex (first and last day, last value, change) into the group's
// rows of the Indeks table, and into the rows of instruments linked to them.
#pragma once

#include <cstdint>
#include <string>

#include "db/quote_file_layout.h"
#include "db/sqlite_connection.h"
#include "net/archive_merge.h"

namespace kestrova::net {

/// A value on the four-decimal scale as Indeks keeps it: VALUE / 10000 in
/// fixed-point notation with DECIMALS decimals, at most 10 significant digits
/// (rounded half away from zero; a whole part of more than 10 digits is
/// written in scientific notation), the user's decimal separator, no spaces.
std::string IndexValueText(int64_t value, int decimals);

/// The summary columns of one instrument as ZapiszIndexNew writes them.
struct IndexSummary {
  std::string r7, r8, r9, r10;
};

/// The decimals of R7 for GROUP: 4 when its G7 in LstGrp is a number other
/// than 0, else 2 (also when LstGrp cannot be read).
int LastValueDecimals(db::TDISQLite3Database& db, const std::string& group);

/// The summary of ENTRY with R7 in LAST_VALUE_DECIMALS decimals.
IndexSummary SummaryOf(const db::ArchiveIndexEntry& entry, int lastValueDecimals);

/// Writes R9 (first day), R10 (last day), R7 (last value, 4 decimals when
/// the group's G7 in LstGrp is a number other than 0, else 2) and R8 (change,
/// 2 decimals) of each used entry of IMAGE, in one transaction on DB (the
/// downloader's connection). The group is matched literally.
void ZapiszIndexNew(db::TDISQLite3Database& db, const ArchiveMergeContext& context,
                    const db::ArchiveIndex& image, const std::string& group);

}  // namespace kestrova::net
