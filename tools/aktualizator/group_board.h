// The ticked groups of one update as the updater's window lists them: each
// with its state (waiting, being checked, downloading with the bytes received
// of the total, unpacking, up to date, done, failed). The worker fills it
// through its progress steps (it is the worker's download list) and the
// updater adds each group's outcome from the download log.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "net/download_progress.h"

namespace kestrova::aktualizator {

// Inconsistent: not fetched again, the server's data contradict themselves.
enum class GroupState {
  Waiting,
  Checking,
  Downloading,
  Unpacking,
  UpToDate,
  Inconsistent,
  Done,
  Failed
};

struct GroupLine {
  std::string name;
  GroupState state = GroupState::Waiting;
  int64_t received = 0;  // while downloading
  int64_t total = 0;     // 0 when the server did not say
  std::string outcome;   // the outcome line's text once the group is handled
};

class GroupBoard : public net::MemoryDownloadProgress {
 public:
  /// A new update of NAMES (in the order the group loop handles them).
  void Begin(const std::vector<std::string>& names);
  /// The outcomes written so far, in the same order.
  void SetOutcomes(const std::vector<std::string>& outcomes);
  /// The groups with their states now.
  std::vector<GroupLine> Lines() const;
  /// Grows with every change, so that a view repaints only when needed.
  int Version() const { return Changes() + outcomeChanges_; }

  void SetProgressMax(int32_t maximum) override;

 private:
  std::vector<std::string> outcomes_;
  int outcomeChanges_ = 0;
};

/// The status column's text of LINE, in Polish.
std::string StatusText(const GroupLine& line);

/// A byte count for a person: "850 B", "12,4 kB", "3,1 MB".
std::string BytesText(int64_t bytes);

}  // namespace kestrova::aktualizator
