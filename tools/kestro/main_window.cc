/*
 * Links two lists and a chart through Qt's current-item signals: a selected group fills the
 * instrument list and selects its first row, and that selection draws the chart. Clicks, start-up
 * and documents all take this path, so code that selects a row need not draw anything itself. Rows
 * carry their keys as item data, and lookups compare these keys, not the shown label.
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

}  // namespace

KestroWindow::KestroWindow(QuoteStore& store, const std::string& storeError, QWidget* parent)
    : QMainWindow(parent), store_(store) {
  setWindowTitle(QString::fromUtf8(kWindowTitle));
  setObjectName(QString::fromUtf8(kWindowClass));

  groups_ = new QListWidget;
  groups_->setObjectName(QStringLiteral("grupy"));
  groups_->setMinimumWidth(kGroupPaneMinWidth);
  // Long group names wrap instead of being cut off.
  groups_->setWordWrap(true);
  groups_->setTextElideMode(Qt::ElideNone);
  groups_->setResizeMode(QListView::Adjust);

  instruments_ = new QTreeWidget;
  instruments_->setObjectName(QStringLiteral("instrumenty"));
  instruments_->setRootIsDecorated(false);
  instruments_->setUniformRowHeights(true);
  QStringList headers;
  for (const char* header : kInstrumentHeaders) headers << QString::fromUtf8(header);
  instruments_->setHeaderLabels(headers);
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

  // Connected before FillGroups runs, because its selection of the first row must reach ShowGroup
  // for the window to start with instruments and a chart.
  connect(groups_, &QListWidget::currentItemChanged, this,
          [this](QListWidgetItem* item) { ShowGroup(item); });
  connect(instruments_, &QTreeWidget::currentItemChanged, this,
          [this](QTreeWidgetItem* item) { ShowInstrument(item); });

  // Without a readable store both lists stay empty, so a later ShowDocument finds no group and
  // returns false.
  if (!storeError.empty()) {
    status_->setText(Q(StoreErrorStatus(storeError)));
    chart_->Clear(QString::fromUtf8(kNoDataText));
    return;
  }
  FillGroups();
}

void KestroWindow::FillGroups() {
  groups_->clear();
  for (const GroupRow& group : store_.Groups()) {
    auto* item = new QListWidgetItem(Q(GroupLabel(group)));
    item->setData(kKeyRole, Q(group.name));
    item->setToolTip(Q(group.name));
    groups_->addItem(item);
  }
  FitGroupPane();
  // Set before the first row is selected, because ShowGroup then replaces it with the status of
  // that group; this text remains when no group is listed.
  status_->setText(Q(GroupsStatus(static_cast<std::size_t>(groups_->count()))));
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
  // Only the minimum is set, so the user can still drag the pane wider. A name that needs more
  // than the upper limit wraps.
  groups_->setMinimumWidth(std::clamp(wanted, kGroupPaneMinWidth, kGroupPaneMaxWidth));
}

std::string KestroWindow::CurrentGroup() const {
  const QListWidgetItem* item = groups_->currentItem();
  return item ? item->data(kKeyRole).toString().toStdString() : std::string();
}

void KestroWindow::ShowGroup(QListWidgetItem* item) {
  // The signal also arrives with a null item when nothing is selected any more; the old rows and
  // the chart are cleared before that case returns.
  instruments_->clear();
  chart_->Clear(QString::fromUtf8(kChooseInstrumentText));
  if (!item) return;
  const std::string group = item->data(kKeyRole).toString().toStdString();
  for (const InstrumentRow& row : store_.Instruments(group)) {
    auto* line = new QTreeWidgetItem(instruments_);
    for (int column = 0; column < kInstrumentColumns; ++column) {
      line->setText(column, Q(InstrumentCell(row, column)));
      if (IsNumberColumn(column)) line->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    // Both keys sit on the name column. ShowInstrument and SelectInstrument read them back by the
    // same column and role, so these must change together.
    line->setData(kColumnName, kKeyRole, row.number);
    line->setData(kColumnName, kParentRole, row.parentLp);
  }
  status_->setText(Q(InstrumentsStatus(
      item->text().toStdString(), static_cast<std::size_t>(instruments_->topLevelItemCount()))));
  if (instruments_->topLevelItemCount() > 0) {
    // Draws the chart through ShowInstrument, which asks CurrentGroup for the group. That is
    // already the new one, since Qt changes the current item before it emits the signal.
    instruments_->setCurrentItem(instruments_->topLevelItem(0));
  }
}

void KestroWindow::ShowInstrument(QTreeWidgetItem* item) {
  if (!item) {
    chart_->Clear(QString::fromUtf8(kChooseInstrumentText));
    return;
  }
  // Rebuilt from the list item with just number, parent Lp and name; the other fields keep their
  // defaults, so ChartOfInstrument must not be made to depend on them here.
  InstrumentRow row;
  row.number = item->data(kColumnName, kKeyRole).toInt();
  row.parentLp = item->data(kColumnName, kParentRole).toInt();
  row.name = item->text(kColumnName).toStdString();
  const InstrumentChart chart = ChartOfInstrument(store_, CurrentGroup(), row);
  if (!chart.series) {
    chart_->Clear(QString::fromUtf8(kNoQuotesText));
    return;
  }
  chart_->SetSeries(Q(chart.title), *chart.series);
}

bool KestroWindow::SelectGroup(const std::string& group) {
  for (int row = 0; row < groups_->count(); ++row) {
    if (groups_->item(row)->data(kKeyRole).toString().toStdString() == group) {
      // Refills the instrument list before it returns, as the signal is handled directly. If the
      // row is already current, no signal comes and the present instrument stays selected.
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
  // The group must come first, since SelectInstrument searches only the rows now listed. If the
  // instrument is then missing, the group stays selected and the window title is left unchanged.
  if (!SelectGroup(document.group)) {
    reason = MissingGroupReason(document);
    return false;
  }
  // An instrument of 0 means that the document names none, and the selection is left as it is.
  if (document.instrument != 0 && !SelectInstrument(document.instrument)) {
    reason = MissingInstrumentReason(document);
    return false;
  }
  setWindowTitle(Q(DocumentWindowTitle(document)));
  return true;
}

}  // namespace kestrova::kestro
