#include "app/qt_download_progress.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>

#include "app/list_row_icons.h"
#include "app/qt_text.h"
#include "app/wizard_flow.h"

namespace kestrova::app {

namespace {

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

QtDownloadProgress::QtDownloadProgress(QTreeWidget* downloads, QLabel* label,
                                       QProgressBar* progress, QTimer* timerPobierz)
    : downloads_(downloads), label_(label), progress_(progress), timerPobierz_(timerPobierz) {}

void QtDownloadProgress::Draw(int row) {
  if (row < 0 || row >= static_cast<int>(list_.rows.size())) return;
  QTreeWidgetItem* item = downloads_->topLevelItem(row);
  const net::DownloadRow& data = list_.rows[row];
  item->setText(0, Text(data.caption));
  item->setText(1, Text(data.status));
  // The icon is set only when its index differs, so a redraw for a new status leaves the picture
  // alone.
  if (RowIcon(item) != data.icon) SetRowIcon(item, data.icon);
}

void QtDownloadProgress::AddRow(const std::string& caption, const std::string& status) {
  // Data and widget grow together, which gives the new row the same index in both; Draw depends on
  // that.
  list_.rows.push_back({caption, status, net::kIconUnticked});
  auto* item = new QTreeWidgetItem(downloads_);
  item->setText(0, Text(caption));
  item->setText(1, Text(status));
  SetRowIcon(item, net::kIconUnticked);
}

bool QtDownloadProgress::AnimateRow(const std::string& caption) {
  list_.animatedRow = net::ZnajdzWiersz(list_, caption);
  if (list_.animatedRow < 0) return false;
  // The label says what is coming and where it stands among the rows
  // ("Akcje (2 z 6)"); the bar keeps the bytes of the current file.
  SetProgressLabel(BusyRowLabel(list_, list_.animatedRow));
  return true;
}

void QtDownloadProgress::SetRowStatus(const std::string& caption, const std::string& status) {
  const int row = net::ZnajdzWiersz(list_, caption);
  if (row < 0) return;
  list_.rows[row].status = status;
  Draw(row);
}

void QtDownloadProgress::StartDownloadTimer() {
  list_.timerRunning = true;
  timerPobierz_->start();
}

void QtDownloadProgress::FinishRow(const std::string& caption, bool ok) {
  const int row = net::RowCaptioned(list_, caption);
  // When OznaczZakonczone gives false, the timer is not stopped and nothing is redrawn or
  // scrolled.
  if (!net::OznaczZakonczone(list_, caption, ok)) return;
  timerPobierz_->stop();
  Draw(row);
  downloads_->scrollToItem(downloads_->topLevelItem(row));
}

void QtDownloadProgress::RepaintRows() {
  // repaint() draws at once instead of waiting for the event loop, so changes show even while the
  // main thread is busy.
  if (downloads_->isVisible()) downloads_->repaint();
}

void QtDownloadProgress::TimerPobierzTimer() {
  net::TimerPobierzTimer(list_);
  Draw(list_.animatedRow);
}

int QtDownloadProgress::RowCount() const { return downloads_->topLevelItemCount(); }

std::string QtDownloadProgress::Caption(int row) const {
  return Utf8(downloads_->topLevelItem(row)->text(0));
}

std::string QtDownloadProgress::Status(int row) const {
  return Utf8(downloads_->topLevelItem(row)->text(1));
}

int QtDownloadProgress::Icon(int row) const { return RowIcon(downloads_->topLevelItem(row)); }

void QtDownloadProgress::ShowProgress(bool visible) {
  if (onShowProgress) {
    onShowProgress(visible);
    return;
  }
  label_->setVisible(visible);
  progress_->setVisible(visible);
}

void QtDownloadProgress::SetProgressLabel(const std::string& text) {
  if (onProgressLabel) {
    onProgressLabel(text);
    return;
  }
  label_->setText(Text(text));
}

void QtDownloadProgress::SetProgressMax(int32_t maximum) { progress_->setMaximum(maximum); }

void QtDownloadProgress::SetProgressPosition(int32_t position) {
  // The bar keeps its position within its range.
  progress_->setValue(std::clamp(position, progress_->minimum(), progress_->maximum()));
}

}  // namespace kestrova::app
