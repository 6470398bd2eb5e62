#include "tools/aktualizator/updater_window.h"

#include <QVBoxLayout>

#include "net/group_loop.h"

namespace kestrova::aktualizator {

std::string ResultText(const RoundResult& result) {
  int good = 0;
  for (const std::string& outcome : result.outcomes) {
    if (outcome == net::kOutcomeFull || outcome == net::kOutcomeAll) ++good;
  }
  if (result.ticked == 0) return "Brak grup zaznaczonych do aktualizacji.";
  return "Zaktualizowano grupy: " + std::to_string(good) + " z " + std::to_string(result.ticked) +
         (result.Succeeded() ? "." : " – szczegóły w dzienniku " + result.logPath);
}

UpdaterWindow::UpdaterWindow() {
  setWindowTitle(QStringLiteral("Aktualizator danych Kestrova"));
  status_ = new QLabel;
  status_->setWordWrap(true);
  busy_ = new QProgressBar;
  busy_->setRange(0, 0);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(status_);
  layout->addWidget(busy_);
  resize(420, 110);
}

void UpdaterWindow::ShowBusy() {
  status_->setText(QStringLiteral("Aktualizuję notowania zaznaczonych grup…"));
  busy_->setVisible(true);
}

void UpdaterWindow::ShowResult(const RoundResult& result, long long nextMs) {
  QString text = QString::fromStdString(ResultText(result));
  if (nextMs > 0) {
    text += QStringLiteral("\nNastępna aktualizacja za %1 min.").arg((nextMs + 59999) / 60000);
  }
  status_->setText(text);
  busy_->setVisible(false);
}

void UpdaterWindow::ShowWaiting(long long ms) {
  status_->setText(QStringLiteral("Pierwsza aktualizacja za %1 s.").arg((ms + 999) / 1000));
  busy_->setVisible(false);
}

}  // namespace kestrova::aktualizator
