// Where the download shows how it goes: the rows of the download list
// Pobieram (added "Oczekuję...", busy with a status, finished), the 50 ms
// animation timer TimerPobierz, the progress label lblPobieram and the bar
// Progress (bytes received of the announced total). The data routines only
// hand updates to it; what the user chose comes to them as plain data
// (net/group_choices.h).
//
// Rows are named by their caption. The calls run on the main thread only
// (the downloader hands its steps over to it), so an implementation needs
// no lock. The wizard draws them in its list view and bar;
// MemoryDownloadProgress keeps them in plain data for the tools and tests.
#pragma once

#include <cstdint>
#include <string>

#include "net/download_list.h"

namespace kestrova::net {

class DownloadProgress {
 public:
  virtual ~DownloadProgress() = default;

  /// Appends a row with icon 0.
  virtual void AddRow(const std::string& caption, const std::string& status) = 0;
  /// The row ZnajdzWiersz finds for CAPTION becomes the one TimerPobierz
  /// animates (no row when there is none). The answer says whether the list
  /// has that row: a component archive without a row is not fetched.
  virtual bool AnimateRow(const std::string& caption) = 0;
  /// STATUS in the row ZnajdzWiersz finds for CAPTION; nothing without one.
  virtual void SetRowStatus(const std::string& caption, const std::string& status) = 0;
  virtual void StartDownloadTimer() = 0;
  /// OznaczZakonczone on the row captioned exactly CAPTION.
  virtual void FinishRow(const std::string& caption, bool ok) = 0;
  /// Paints the list now (the main thread is busy unpacking).
  virtual void RepaintRows() = 0;

  // lblPobieram and Progress (the bar keeps its position within 0 .. max).
  virtual void ShowProgress(bool visible) = 0;
  virtual void SetProgressLabel(const std::string& text) = 0;
  virtual void SetProgressMax(int32_t maximum) = 0;
  virtual void SetProgressPosition(int32_t position) = 0;
};

/// The download list and the bar in plain data, for the tools and tests.
/// Every call that changes something counts in Changes().
class MemoryDownloadProgress : public DownloadProgress, public DownloadList {
 public:
  void AddRow(const std::string& caption, const std::string& status) override;
  bool AnimateRow(const std::string& caption) override;
  void SetRowStatus(const std::string& caption, const std::string& status) override;
  void StartDownloadTimer() override;
  void FinishRow(const std::string& caption, bool ok) override;
  void RepaintRows() override {}

  void ShowProgress(bool visible) override;
  void SetProgressLabel(const std::string& text) override;
  void SetProgressMax(int32_t maximum) override;
  void SetProgressPosition(int32_t position) override;

  /// The number of calls that changed the state.
  int Changes() const { return changes; }

  bool progressVisible = false;
  std::string progressLabel;
  int32_t progressMax = 100;
  int32_t progressPosition = 0;
  int changes = 0;
};

}  // namespace kestrova::net
