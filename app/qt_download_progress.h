// The wizard's side of the download's progress: the download list Pobieram
// as a list view with the image list, the progress label lblPobieram with
// the bar Progress, and the 50 ms animation timer TimerPobierz. It keeps
// the list's rows as data and draws each row it changes. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "net/download_progress.h"

class QLabel;
class QProgressBar;
class QTimer;
class QTreeWidget;

namespace kestrova::app {

class QtDownloadProgress : public net::DownloadProgress {
 public:
  QtDownloadProgress(QTreeWidget* downloads, QLabel* label, QProgressBar* progress,
                     QTimer* timerPobierz);

  /// Where the label and the bar are shown and hidden and the label's text
  /// goes, when the window keeps them (otherwise on the widgets directly;
  /// the wizard's flow keeps them hidden in repair mode).
  std::function<void(bool visible)> onShowProgress;
  std::function<void(const std::string& text)> onProgressLabel;

  void AddRow(const std::string& caption, const std::string& status) override;
  bool AnimateRow(const std::string& caption) override;
  void SetRowStatus(const std::string& caption, const std::string& status) override;
  void StartDownloadTimer() override;
  void FinishRow(const std::string& caption, bool ok) override;
  void RepaintRows() override;

  void ShowProgress(bool visible) override;
  void SetProgressLabel(const std::string& text) override;
  void SetProgressMax(int32_t maximum) override;
  void SetProgressPosition(int32_t position) override;

  /// One tick of TimerPobierz on the list.
  void TimerPobierzTimer();

  /// The list as drawn: row count, caption, status and icon of a row.
  int RowCount() const;
  std::string Caption(int row) const;
  std::string Status(int row) const;
  int Icon(int row) const;

 private:
  /// Draws ROW of the list's data (nothing for -1).
  void Draw(int row);

  QTreeWidget* downloads_;
  QLabel* label_;
  QProgressBar* progress_;
  QTimer* timerPobierz_;
  net::DownloadList list_;
};

}  // namespace kestrova::app
