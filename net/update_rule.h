// The updater's rule for a group whose data.db exists: the complete archive
// is fetched again only when the server has something newer for the group,
// or when the group's last complete download is from an earlier day (so that
// corrections of older values still arrive once a day). The setup's own
// download always fetches; only a worker with onlyWhenChanged set asks here.
#pragma once

#include <cstddef>
#include <string>

#include "db/quote_file_layout.h"
#include "net/downloader.h"
#include "net/group_loop.h"

namespace kestrova::net {

/// The outcome line ("EXCEPT Line 4889: " + outcome) of a group left as it was.
inline constexpr const char* kOutcomeUnchanged = "Dane aktualne, nie pobierałem";

/// True for the outcomes of a group brought up to date: downloaded and
/// rebuilt, left as it was because it was current, or not fetched again
/// because the server's data contradict themselves (the group holds all the
/// server has).
bool IsGoodOutcome(const std::string& outcome);

/// Why the group's complete archive is wanted, in the download log's words;
/// empty when the data.db on disk is current. STATE is the driver's, after
/// the comparison report; its first INDEXED records are the instruments of
/// the index (GetZIPIdx fills them first). IMAGE is the index of the data.db
/// on disk; FETCHED_TODAY tells whether its last complete download is from
/// today.
std::string FetchReason(const GroupUpdateState& state, std::size_t indexed,
                        const db::ArchiveIndex& image, bool fetchedToday);

/// True when the group's Pobrane row (group + "full") is dated today.
bool DownloadedToday(TPobieracz& worker, const std::string& group);

/// The rule as the driver applies it: true when the complete archive is to be
/// fetched; writes the reason as a detailed line.
bool NeedsWholeArchive(TPobieracz& worker, const GroupUpdateState& state, std::size_t indexed,
                       const db::ArchiveIndex& image, const std::string& group);

}  // namespace kestrova::net
