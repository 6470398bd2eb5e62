/*
 * Fills two lists and a chart from the quote store and keeps them in step through selection
 * signals. Selecting a group reloads the instrument list and selects its first row, which in turn
 * loads that instrument's quotes into the chart. ShowDocument uses the same path: it only moves
 * the selections, and the signal handlers do the loading. The rows carry their keys as item data,
 * so lookups do not depend on the displayed text.
 */
#include "tools/kestro/main_window.h"

#include <QHeaderView>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

namespace kestrova::kestro {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }

// Where a list row keeps what it stands for, and an instrument row the Lp
// of the instrument it is linked to.
constexpr int kKeyRole = Qt::UserRole;
constexpr int kParentRole = Qt::UserRole + 1;

// The widest the group pane grows to fit its names; longer ones wrap.
constexpr int kGroupPaneMaxWidth = 420;

}  // namespace

// The window keeps a reference to the store and queries it on later selections, so the store must
// outlive the window. The widgets are created without a parent; the splitters, the central widget
// and the status bar take ownership of them.
KestroWindow::KestroWindow(QuoteStore& store, const std::string& storeError, QWidget* parent)
    : QMainWindow(parent), store_(store) {
  setWindowTitle(QString::fromUtf8(kWindowTitle));
  setObjectName(QStringLiteral("TKESTROGL"));

  groups_ = new QListWidget;
  groups_->setObjectName(QStringLiteral("grupy"));
  groups_->setMinimumWidth(180);
  // Long group names wrap instead of being cut off.
  groups_->setWordWrap(true);
  groups_->setTextElideMode(Qt::ElideNone);
  // Lays the items out again on a resize, so that the wrapping follows the pane's width.
  groups_->setResizeMode(QListView::Adjust);

  instruments_ = new QTreeWidget;
  instruments_->setObjectName(QStringLiteral("instrumenty"));
  instruments_->setRootIsDecorated(false);
  // Lets the view measure a single row instead of all of them, which matters for groups with many
  // instruments.
  instruments_->setUniformRowHeights(true);
  instruments_->setHeaderLabels({QStringLiteral("Nazwa"), QStringLiteral("Ostatni kurs"),
                                 QStringLiteral("Zmiana %"), QStringLiteral("Pierwsze notowanie"),
                                 QStringLiteral("Ostatnie notowanie")});
  instruments_->header()->setSectionResizeMode(kColumnName, QHeaderView::Stretch);
  // Relies on the order of InstrumentColumn: the columns after the name fit their contents, and
  // the name takes the width that is left.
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

  // Connected before FillGroups() runs, because its selection of the first row is what loads the
  // first instrument list and chart.
  connect(groups_, &QListWidget::currentItemChanged, this,
          [this](QListWidgetItem* item) { ShowGroup(item); });
  connect(instruments_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { ShowInstrument(item); });

  // Returns before any query is made, since the store has no open database in this case.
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
    // A group without a title is listed by its name. The name is also the key, and documents refer
    // to a group by it.
    auto* item = new QListWidgetItem(Q(group.title.empty() ? group.name : group.title));
    item->setData(kKeyRole, Q(group.name));
    item->setToolTip(Q(group.name));
    groups_->addItem(item);
  }
  FitGroupPane();
  status_->setText(groups_->count() == 0
                       ? QStringLiteral("Brak pobranych notowań.")
                       : QStringLiteral("Grupy z notowaniami: %1").arg(groups_->count()));
  // Must come last: the selection runs ShowGroup, which replaces the status text set above with
  // the group's own.
  if (groups_->count() > 0) groups_->setCurrentRow(0);
}

void KestroWindow::FitGroupPane() {
  const QFontMetrics fm = groups_->fontMetrics();
  int widest = 0;
  for (int row = 0; row < groups_->count(); ++row) {
    widest = std::max(widest, fm.horizontalAdvance(groups_->item(row)->text()));
  }
  // The text, the item's margins, the frame and a vertical scroll bar.
  const int wanted = widest + 2 * fm.averageCharWidth() + 2 * groups_->frameWidth() +
                     groups_->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
  // Sets a minimum, so the user can still drag the pane wider. A wanted width of 120 becomes 180,
  // 300 stays 300, and 600 becomes 420.
  groups_->setMinimumWidth(std::clamp(wanted, 180, kGroupPaneMaxWidth));
}

std::string KestroWindow::CurrentGroup() const {
  const QListWidgetItem* item = groups_->currentItem();
  return item ? item->data(kKeyRole).toString().toStdString() : std::string();
}

// Runs when the current group changes, with null when there is none. The old rows and chart are
// cleared first, so an empty group does not keep showing its predecessor's data.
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
    // Both keys are stored on the name column, and must be read back from that column.
    line->setData(kColumnName, kKeyRole, row.number);
    line->setData(kColumnName, kParentRole, row.parentLp);
  }
  status_->setText(QStringLiteral("%1: instrumentów %2")
                       .arg(item->text())
                       .arg(instruments_->topLevelItemCount()));
  if (instruments_->topLevelItemCount() > 0) {
    // Triggers ShowInstrument, which asks CurrentGroup() for the group; the list already has the
    // new item as current by then.
    instruments_->setCurrentItem(instruments_->topLevelItem(0));
  }
}

void KestroWindow::ShowInstrument(QTreeWidgetItem* item) {
  if (!item) {
    chart_->Clear(QStringLiteral("Wybierz instrument, aby zobaczyć jego notowania."));
    return;
  }
  const int32_t number = item->data(kColumnName, kKeyRole).toInt();
  const int32_t parentLp = item->data(kColumnName, kParentRole).toInt();
  std::string error;
  std::optional<QuoteSeries> series = store_.Quotes(CurrentGroup(), number, error);
  QString title = item->text(kColumnName);
  // Covers both a failed lookup and an entry without days. Only one link is followed: a parent
  // that has no quotes itself is not traced further.
  if ((!series || series->days.empty()) && parentLp > 0) {
    // A linked instrument has no quotes of its own: it follows its parent's.
    if (const std::optional<ParentInstrument> parent = store_.Parent(parentLp)) {
      std::optional<QuoteSeries> own = store_.Quotes(parent->group, parent->number, error);
      // The parent's series is taken only if it has days. Otherwise the instrument's own result
      // stands, and an empty series makes the chart show its no-quotes text.
      if (own && !own->days.empty()) {
        series = std::move(own);
        title += QStringLiteral(" – notowania instrumentu nadrzędnego: ") + Q(parent->name);
      }
    }
  }
  if (!series) {
    // The reader's reason is for support staff (kvdata check names it).
    chart_->Clear(QStringLiteral("Brak notowań tego instrumentu."));
    return;
  }
  chart_->SetSeries(title, *series);
}

// Compares the stored name exactly, case included. Selecting a different row refills the
// instrument list before this returns; selecting the current row again emits no signal and leaves
// the list as it is.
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

// The group has to be selected first, because SelectInstrument searches only the rows now listed.
// With instrument 0 the automatically selected first row stays. If the instrument is missing, the
// group remains selected and the window title is unchanged.
bool KestroWindow::ShowDocument(const Document& document, std::string& reason) {
  if (!SelectGroup(document.group)) {
    reason = "brak notowań grupy „" + document.group + "”";
    return false;
  }
  if (document.instrument != 0 && !SelectInstrument(document.instrument)) {
    reason =
        "grupa „" + document.group + "” nie ma instrumentu " + std::to_string(document.instrument);
    return false;
  }
  setWindowTitle(QString::fromUtf8(kWindowTitle) + QStringLiteral(" – ") +
                 QString::fromStdString(document.file.filename().string()));
  return true;
}

}  // namespace kestrova::kestro
