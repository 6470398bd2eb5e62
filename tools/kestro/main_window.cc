#include "tools/kestro/main_window.h"

#include <QHeaderView>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

namespace kestrova::kestro {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Where a list row keeps what it stands for.
constexpr int kKeyRole = Qt::UserRole;

}  // namespace

KestroWindow::KestroWindow(QuoteStore& store, const std::string& storeError, QWidget* parent)
    : QMainWindow(parent), store_(store) {
  setWindowTitle(QString::fromUtf8(kWindowTitle));
  setObjectName(QStringLiteral("TKESTROGL"));

  groups_ = new QListWidget;
  groups_->setObjectName(QStringLiteral("grupy"));
  groups_->setMinimumWidth(300);

  instruments_ = new QTreeWidget;
  instruments_->setObjectName(QStringLiteral("instrumenty"));
  instruments_->setRootIsDecorated(false);
  instruments_->setUniformRowHeights(true);
  instruments_->setHeaderLabels({QStringLiteral("Nazwa"), QStringLiteral("Ostatni kurs"),
                                 QStringLiteral("Zmiana %"), QStringLiteral("Pierwsze notowanie"),
                                 QStringLiteral("Ostatnie notowanie")});
  instruments_->header()->setSectionResizeMode(kColumnName, QHeaderView::Stretch);
  for (int column = kColumnLast; column <= kColumnLastDate; ++column) {
    instruments_->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
  }

  chart_ = new QuoteChart;

  auto* right = new QSplitter(Qt::Vertical);
  right->addWidget(instruments_);
  right->addWidget(chart_);
  right->setStretchFactor(0, 2);
  right->setStretchFactor(1, 3);
  auto* main = new QSplitter(Qt::Horizontal);
  main->addWidget(groups_);
  main->addWidget(right);
  main->setStretchFactor(1, 1);
  setCentralWidget(main);

  status_ = new QLabel;
  statusBar()->addWidget(status_, 1);

  connect(groups_, &QListWidget::currentItemChanged, this,
          [this](QListWidgetItem* item) { ShowGroup(item); });
  connect(instruments_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { ShowInstrument(item); });

  if (!storeError.empty()) {
    status_->setText(QStringLiteral("Nie można odczytać bazy ustawień: ") + Q(storeError));
    chart_->Clear(QStringLiteral("Brak danych: najpierw zainstaluj program i pobierz notowania."));
    return;
  }
  FillGroups();
}

void KestroWindow::FillGroups() {
  groups_->clear();
  for (const GroupRow& group : store_.Groups()) {
    auto* item = new QListWidgetItem(Q(group.title.empty() ? group.name : group.title));
    item->setData(kKeyRole, Q(group.name));
    item->setToolTip(Q(group.name));
    groups_->addItem(item);
  }
  status_->setText(groups_->count() == 0
                       ? QStringLiteral("Brak pobranych notowań.")
                       : QStringLiteral("Grupy z notowaniami: %1").arg(groups_->count()));
  if (groups_->count() > 0) groups_->setCurrentRow(0);
}

std::string KestroWindow::CurrentGroup() const {
  const QListWidgetItem* item = groups_->currentItem();
  return item ? item->data(kKeyRole).toString().toStdString() : std::string();
}

void KestroWindow::ShowGroup(QListWidgetItem* item) {
  instruments_->clear();
  chart_->Clear(QStringLiteral("Wybierz instrument, aby zobaczyć jego notowania."));
  if (!item) return;
  const std::string group = item->data(kKeyRole).toString().toStdString();
  for (const InstrumentRow& row : store_.Instruments(group)) {
    auto* line = new QTreeWidgetItem(instruments_);
    line->setText(kColumnName, Q(row.name));
    line->setText(kColumnLast, Q(row.lastValue));
    line->setText(kColumnChange, Q(row.change));
    line->setText(kColumnFirstDate, Q(row.firstDate));
    line->setText(kColumnLastDate, Q(row.lastDate));
    for (int column = kColumnLast; column <= kColumnChange; ++column) {
      line->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    line->setData(kColumnName, kKeyRole, row.number);
  }
  status_->setText(QStringLiteral("%1: instrumentów %2").arg(item->text()).arg(instruments_->topLevelItemCount()));
  if (instruments_->topLevelItemCount() > 0) {
    instruments_->setCurrentItem(instruments_->topLevelItem(0));
  }
}

void KestroWindow::ShowInstrument(QTreeWidgetItem* item) {
  if (!item) {
    chart_->Clear(QStringLiteral("Wybierz instrument, aby zobaczyć jego notowania."));
    return;
  }
  const int32_t number = item->data(kColumnName, kKeyRole).toInt();
  std::string error;
  const std::optional<QuoteSeries> series = store_.Quotes(CurrentGroup(), number, error);
  if (!series) {
    chart_->Clear(QStringLiteral("Brak notowań tego instrumentu (") + Q(error) + QStringLiteral(")."));
    return;
  }
  chart_->SetSeries(item->text(kColumnName), *series);
}

bool KestroWindow::SelectGroup(const std::string& group) {
  for (int row = 0; row < groups_->count(); ++row) {
    if (groups_->item(row)->data(kKeyRole).toString().toStdString() == group) {
      groups_->setCurrentRow(row);
      return true;
    }
  }
  return false;
}

bool KestroWindow::SelectInstrument(int32_t number) {
  for (int row = 0; row < instruments_->topLevelItemCount(); ++row) {
    QTreeWidgetItem* item = instruments_->topLevelItem(row);
    if (item->data(kColumnName, kKeyRole).toInt() == number) {
      instruments_->setCurrentItem(item);
      return true;
    }
  }
  return false;
}

bool KestroWindow::ShowDocument(const Document& document, std::string& reason) {
  if (!SelectGroup(document.group)) {
    reason = "brak notowań grupy „" + document.group + "”";
    return false;
  }
  if (document.instrument != 0 && !SelectInstrument(document.instrument)) {
    reason = "grupa „" + document.group + "” nie ma instrumentu " +
             std::to_string(document.instrument);
    return false;
  }
  setWindowTitle(QString::fromUtf8(kWindowTitle) + QStringLiteral(" – ") +
                 QString::fromStdString(document.file.filename().string()));
  return true;
}

}  // namespace kestrova::kestro
