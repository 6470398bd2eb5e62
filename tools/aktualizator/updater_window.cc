/*
 * Draws the updater's panel with Qt widgets. The constructor builds one column of controls; after
 * that each change of the panel arrives through Draw, which copies the texts and the bar and has
 * the list rebuilt only when the panel's lines version has moved. Each drawing and each resize
 * ends in KeepLinesWhole, since both can change how the labels wrap.
 */
#include "tools/aktualizator/updater_window.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QPixmap>
#include <QVBoxLayout>
#include <algorithm>

namespace kestrova::aktualizator {
namespace {

constexpr int kMinimumWidth = 420;

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

UpdaterWindow::UpdaterWindow() {
  setWindowTitle(QStringLiteral("Aktualizator danych Kestrova"));
  heading_ = new QLabel;
  heading_->setWordWrap(true);
  groups_ = new QTreeWidget;
  groups_->setColumnCount(2);
  groups_->setHeaderLabels({QStringLiteral("Grupa"), QStringLiteral("Stan")});
  groups_->setRootIsDecorated(false);
  groups_->setSelectionMode(QAbstractItemView::NoSelection);
  groups_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  groups_->header()->setStretchLastSection(true);
  bytes_ = new QProgressBar;
  bytes_->setVisible(false);
  last_ = new QLabel(Text(Panel().LastRound()));
  last_->setWordWrap(true);
  next_ = new QLabel;
  next_->setWordWrap(true);
  // The widgets are made without a parent; adding them to this window's layout makes the window
  // their owner, so the member pointers are never deleted here.
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(heading_);
  layout->addWidget(groups_, 1);
  layout->addWidget(bytes_);
  layout->addWidget(last_);
  layout->addWidget(next_);
  resize(520, 340);
  KeepLinesWhole();
}

void UpdaterWindow::KeepLinesWhole() {
  // The wrapped lines need more height the narrower the window is: the
  // least height follows the width, so that nothing at the bottom is cut off.
  setMinimumWidth(kMinimumWidth);
  const int needed = layout()->totalHeightForWidth(std::max(width(), kMinimumWidth));
  // Setting the least height can itself resize the window and come back here through resizeEvent;
  // the comparison ends that circle once the height fits.
  if (needed > 0 && needed != minimumHeight()) setMinimumHeight(needed);
}

void UpdaterWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  KeepLinesWhole();
}

void UpdaterWindow::Draw() {
  const UpdaterPanel& panel = Panel();
  heading_->setText(Text(panel.Heading()));
  last_->setText(Text(panel.LastRound()));
  next_->setText(Text(panel.NextRound()));
  if (panel.LinesVersion() != drawnLines_) ShowLines();
  const PanelBar& bar = panel.Bar();
  if (bar.visible) {
    if (bar.sized) {
      // The range goes first, as the bar may still have the empty range of an unsized archive,
      // with which Qt shows a busy indicator instead of a share.
      bytes_->setRange(0, 1000);
      bytes_->setValue(bar.permille);
    } else {
      bytes_->setRange(0, 0);
    }
  }
  bytes_->setVisible(bar.visible);
  KeepLinesWhole();
}

void UpdaterWindow::ShowLines() {
  drawnLines_ = Panel().LinesVersion();
  groups_->clear();
  for (const PanelLine& line : Panel().Lines()) {
    auto* item = new QTreeWidgetItem({Text(line.caption), Text(line.status)});
    if (line.tone == LineTone::Bad) item->setForeground(1, QColor(0xB0, 0x20, 0x20));
    if (line.tone == LineTone::Good) item->setForeground(1, QColor(0x20, 0x70, 0x20));
    // The tree owns the item from here on, and the next clear() deletes it.
    groups_->addTopLevelItem(item);
  }
}

bool UpdaterWindow::SavePicture(const std::string& file) {
  // Lets pending layout and paint work finish before the grab. It also delivers other waiting
  // events, so a timer's step can run inside this call.
  QCoreApplication::processEvents();
  return grab().save(Text(file), "PNG");
}

}  // namespace kestrova::aktualizator
