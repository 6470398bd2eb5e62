#include "tools/aktualizator/updater_window.h"

#include <QDateTime>
#include <QHeaderView>
#include <QVBoxLayout>
#include <algorithm>

#include "net/update_rule.h"

namespace kestrova::aktualizator {
namespace {

constexpr int kMinimumWidth = 420;

QString NowText() {
  return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

}  // namespace

std::string ResultText(const RoundResult& result) {
  int good = 0, unchanged = 0;
  for (const std::string& outcome : result.outcomes) {
    if (net::IsGoodOutcome(outcome)) ++good;
    if (outcome == net::kOutcomeUnchanged) ++unchanged;
  }
  if (!result.settingsRead) return "Nie można odczytać bazy ustawień.";
  if (result.ticked == 0) return "Brak grup zaznaczonych do aktualizacji.";
  std::string text =
      "Zaktualizowano grupy: " + std::to_string(good) + " z " + std::to_string(result.ticked);
  if (unchanged > 0) text += " (bez zmian: " + std::to_string(unchanged) + ")";
  return text + (result.Succeeded() ? "." : " – szczegóły w dzienniku " + result.logPath);
}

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
  last_ = new QLabel(QString::fromUtf8("Ostatnia aktualizacja: jeszcze się nie odbyła"));
  last_->setWordWrap(true);
  next_ = new QLabel;
  next_->setWordWrap(true);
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
  if (needed > 0 && needed != minimumHeight()) setMinimumHeight(needed);
}

void UpdaterWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  KeepLinesWhole();
}

void UpdaterWindow::ShowBusy() {
  heading_->setText(QStringLiteral("Aktualizacja rozpoczęta %1").arg(NowText()));
  next_->clear();
  shownVersion_ = -1;
  Refresh();
}

void UpdaterWindow::Refresh() {
  if (board_.Version() == shownVersion_) return;
  shownVersion_ = board_.Version();
  ShowLines();
}

void UpdaterWindow::ShowLines() {
  const std::vector<GroupLine> lines = board_.Lines();
  groups_->clear();
  bool downloading = false;
  for (const GroupLine& line : lines) {
    const auto caption = captions_.find(line.name);
    const std::string& shown =
        caption != captions_.end() && !caption->second.empty() ? caption->second : line.name;
    auto* item = new QTreeWidgetItem(
        {QString::fromStdString(shown), QString::fromStdString(StatusText(line))});
    if (line.state == GroupState::Failed) item->setForeground(1, QColor(0xB0, 0x20, 0x20));
    if (line.state == GroupState::Done || line.state == GroupState::UpToDate) {
      item->setForeground(1, QColor(0x20, 0x70, 0x20));
    }
    groups_->addTopLevelItem(item);
    if (line.state == GroupState::Downloading) {
      downloading = true;
      if (line.total > 0) {
        bytes_->setRange(0, 1000);
        bytes_->setValue(static_cast<int>(line.received * 1000 / line.total));
      } else {
        bytes_->setRange(0, 0);
      }
    }
  }
  bytes_->setVisible(downloading);
  KeepLinesWhole();
}

void UpdaterWindow::ShowResult(const RoundResult& result, long long nextMs) {
  shownVersion_ = -1;
  Refresh();
  heading_->setText(QStringLiteral("Aktualizacja zakończona"));
  last_->setText(QStringLiteral("Ostatnia aktualizacja: %1 – %2")
                     .arg(NowText(), QString::fromStdString(ResultText(result))));
  if (nextMs > 0) {
    const QDateTime at = QDateTime::currentDateTime().addMSecs(nextMs);
    // Under a minute away it is told to the second.
    const QString in = nextMs < 60000 ? QStringLiteral("%1 s").arg((nextMs + 999) / 1000)
                                      : QStringLiteral("%1 min").arg((nextMs + 59999) / 60000);
    next_->setText(QStringLiteral("Następna aktualizacja: %1 (za %2)")
                       .arg(at.toString(QStringLiteral("HH:mm:ss")), in));
  } else {
    next_->clear();
  }
  bytes_->setVisible(false);
  KeepLinesWhole();
}

void UpdaterWindow::ShowWaiting(long long ms) {
  heading_->setText(QStringLiteral("Pierwsza aktualizacja za %1 s").arg((ms + 999) / 1000));
  const QDateTime at = QDateTime::currentDateTime().addMSecs(ms);
  next_->setText(
      QStringLiteral("Następna aktualizacja: %1").arg(at.toString(QStringLiteral("HH:mm:ss"))));
  bytes_->setVisible(false);
  KeepLinesWhole();
}

void UpdaterWindow::ShowTicked(const std::vector<TickedGroup>& groups) {
  std::vector<std::string> names;
  for (const TickedGroup& group : groups) {
    captions_[group.name] = group.caption;
    names.push_back(group.name);
  }
  // Before the first update every ticked group waits.
  if (board_.Lines().empty()) board_.Begin(names);
  shownVersion_ = -1;
  Refresh();
}

}  // namespace kestrova::aktualizator
