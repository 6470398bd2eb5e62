// The wizard's side of the download window: the group list ListaInwestycji
// and the download list Pobieram as list views with the image list, the
// progress label lblPobieram and the bar Progress, and the 50 ms animation
// timer TimerPobierz. Main thread only.
#pragma once

#include <QList>
#include <QIcon>

#include "net/download_window.h"

class QLabel;
class QProgressBar;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace kestrova::app {

class QtDownloadWindow : public net::DownloadWindow {
 public:
  QtDownloadWindow(QTreeWidget* groups, QTreeWidget* downloads, QLabel* label,
                   QProgressBar* progress, QTimer* timerPobierz);

  /// Set in repair mode: the progress label and bar stay hidden.
  void SetSilent(bool silent) { silent_ = silent; }

  void ClearGroups() override;
  void AddGroup(const std::string& name, const std::string& g3) override;
  int GroupCount() const override;
  std::string GroupName(int row) const override;
  int GroupIcon(int row) const override;
  void SetGroupIcon(int row, int icon) override;

  void AddDownloadRow(const std::string& caption, const std::string& status) override;
  int DownloadRowCount() const override;
  std::string DownloadCaption(int row) const override;
  std::string DownloadStatus(int row) const override;
  int DownloadIcon(int row) const override;
  void SetDownloadStatus(int row, const std::string& status) override;
  void SetDownloadIcon(int row, int icon) override;
  void ScrollToDownloadRow(int row) override;
  void RepaintDownloads() override;

  void SetAnimatedRow(int row) override { animatedRow_ = row; }
  int AnimatedRow() const override { return animatedRow_; }
  void StartTimerPobierz() override;
  void StopTimerPobierz() override;

  void ShowProgress(bool visible) override;
  void SetProgressLabel(const std::string& text) override;
  void SetProgressMax(int32_t maximum) override;
  void SetProgressPosition(int32_t position) override;

 private:
  QTreeWidget* groups_;
  QTreeWidget* downloads_;
  QLabel* label_;
  QProgressBar* progress_;
  QTimer* timerPobierz_;
  QList<QIcon> icons_;
  int animatedRow_ = -1;
  bool silent_ = false;
};

/// The icon index a list row carries (kept beside its picture).
int RowIcon(const QTreeWidgetItem* item);
/// Gives a list row icon INDEX of the image list.
void SetRowIcon(QTreeWidgetItem* item, int index);

}  // namespace kestrova::app
