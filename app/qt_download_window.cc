/*
 * Shows the group and download lists with the tree widgets themselves as the store of the rows:
 * names, captions, statuses and icon indexes are written into the items and read back from them.
 * RowIcon and SetRowIcon keep a row's icon index beside its picture, so a caller can ask which
 * icon a row has. Rows are addressed by position, and the calls that take a row need one from 0 to
 * the count minus 1, because topLevelItem gives null for any other.
 */
#include "app/qt_download_window.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QTreeWidget>

#include "app/pictures.h"
#include "app/qt_text.h"

namespace kestrova::app {

namespace {

// A role of its own, because in the group list Qt::UserRole of the same column already holds the
// group's name.
constexpr int kIconRole = Qt::UserRole + 1;

std::string Utf8(const QString& text) { return text.toUtf8().toStdString(); }

}  // namespace

int RowIcon(const QTreeWidgetItem* item) {
  QVariant icon = item->data(0, kIconRole);
  // An item that never got an index reads as -1.
  return icon.isValid() ? icon.toInt() : -1;
}

void SetRowIcon(QTreeWidgetItem* item, int index) {
  // The index is stored even when it has no picture: after SetRowIcon(item, -1) the row shows no
  // icon and RowIcon gives -1.
  item->setData(0, kIconRole, index);
  if (index >= 0 && index < kImageListSize) {
    item->setIcon(0, QIcon(ImageListPicture(index)));
  } else {
    item->setIcon(0, QIcon());
  }
}

QtDownloadWindow::QtDownloadWindow(QTreeWidget* groups, QTreeWidget* downloads, QLabel* label,
                                   QProgressBar* progress, QTimer* timerPobierz)
    : groups_(groups),
      downloads_(downloads),
      label_(label),
      progress_(progress),
      timerPobierz_(timerPobierz) {}

void QtDownloadWindow::ClearGroups() { groups_->clear(); }

void QtDownloadWindow::AddGroup(const std::string& name, const std::string& g3) {
  // The narrow first column holds the row's icon and its caption, the
  // group's name (kept, not drawn); the second shows G3.
  auto* item = new QTreeWidgetItem(groups_);
  item->setData(0, Qt::UserRole, Text(name));
  item->setText(1, Text(g3));
  SetRowIcon(item, net::kIconUnticked);
}

int QtDownloadWindow::GroupCount() const { return groups_->topLevelItemCount(); }

std::string QtDownloadWindow::GroupName(int row) const {
  return Utf8(groups_->topLevelItem(row)->data(0, Qt::UserRole).toString());
}

int QtDownloadWindow::GroupIcon(int row) const { return RowIcon(groups_->topLevelItem(row)); }

void QtDownloadWindow::SetGroupIcon(int row, int icon) {
  SetRowIcon(groups_->topLevelItem(row), icon);
}

void QtDownloadWindow::AddDownloadRow(const std::string& caption, const std::string& status) {
  auto* item = new QTreeWidgetItem(downloads_);
  item->setText(0, Text(caption));
  item->setText(1, Text(status));
  SetRowIcon(item, net::kIconUnticked);
}

int QtDownloadWindow::DownloadRowCount() const { return downloads_->topLevelItemCount(); }

std::string QtDownloadWindow::DownloadCaption(int row) const {
  return Utf8(downloads_->topLevelItem(row)->text(0));
}

std::string QtDownloadWindow::DownloadStatus(int row) const {
  return Utf8(downloads_->topLevelItem(row)->text(1));
}

int QtDownloadWindow::DownloadIcon(int row) const {
  return RowIcon(downloads_->topLevelItem(row));
}

void QtDownloadWindow::SetDownloadStatus(int row, const std::string& status) {
  downloads_->topLevelItem(row)->setText(1, Text(status));
}

void QtDownloadWindow::SetDownloadIcon(int row, int icon) {
  SetRowIcon(downloads_->topLevelItem(row), icon);
}

void QtDownloadWindow::ScrollToDownloadRow(int row) {
  downloads_->scrollToItem(downloads_->topLevelItem(row));
}

void QtDownloadWindow::RepaintDownloads() {
  // A hidden list is left alone; a visible one is drawn immediately, without waiting for the event
  // loop.
  if (downloads_->isVisible()) downloads_->repaint();
}

void QtDownloadWindow::StartTimerPobierz() { timerPobierz_->start(); }
void QtDownloadWindow::StopTimerPobierz() { timerPobierz_->stop(); }

void QtDownloadWindow::ShowProgress(bool visible) {
  // Only showing is held back in silent mode, so the label and bar can still be hidden.
  if (silent_ && visible) return;
  label_->setVisible(visible);
  progress_->setVisible(visible);
}

void QtDownloadWindow::SetProgressLabel(const std::string& text) { label_->setText(Text(text)); }

void QtDownloadWindow::SetProgressMax(int32_t maximum) {
  progress_->setMaximum(maximum);
}

// Qt ignores a value outside the bar's range, so without the clamp the bar would stay where it
// was. With a range of 0 to 100, position 130 becomes 100. The limit is the maximum in force at
// the call, so a new maximum has to be set before the positions that need it.
void QtDownloadWindow::SetProgressPosition(int32_t position) {
  // The bar keeps its position within its range.
  progress_->setValue(std::clamp(position, progress_->minimum(), progress_->maximum()));
}

}  // namespace kestrova::app
