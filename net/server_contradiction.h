// A data server that contradicts itself: its date list or index says a
// group has newer data (or more instruments) than its complete archive
// holds, so fetching the archive whole never ends the difference. After a
// whole fetch that leaves a difference, the updater notes it in the group's
// folder with a digest of what the server said, and does not fetch the
// group again while the server says the same, until the daily round (the
// group's last complete download from an earlier day) comes.
#pragma once

#include <cstddef>
#include <string>

#include "net/downloader.h"
#include "net/group_loop.h"

namespace kestrova::net {

/// The outcome line ("EXCEPT Line 4889: " + outcome) of a group not fetched
/// again because the server's data contradict themselves.
inline constexpr const char* kOutcomeInconsistent =
    "Dane serwera niespójne, nie pobierałem ponownie";

/// The note's file name in the group's folder.
inline constexpr const char* kContradictionFile = "server_inconsistency.txt";

/// A digest of what the server said of a group in this round: the index
/// rows of the worker's IndexRows and the date list DATE_LIST.
std::string ServerStatement(const ReplyRows& indexRows, const std::string& dateList);

/// The statement noted for GROUP; empty when none is.
std::string NotedContradiction(const std::string& dataDir, const std::string& group);

/// After a whole fetch of GROUP: compares the rebuilt data.db with what the
/// server said (STATE, the driver's, its first INDEXED records from the
/// index) and notes STATEMENT when a difference is left, or removes the
/// note when none is. True when a difference is left.
bool NoteContradictionAfterFetch(TPobieracz& worker, const GroupUpdateState& state,
                                 std::size_t indexed, const std::string& group,
                                 const std::string& statement);

}  // namespace kestrova::net
