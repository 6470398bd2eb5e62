// The viewer's main window: the groups that have quotes on the left, the
// chosen group's instruments at the top right and the chosen instrument's
// chart below them.
#pragma once

#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QTreeWidget>
#include <optional>
#include <string>

#include "tools/kestro/document.h"
#include "tools/kestro/quote_chart.h"
#include "tools/kestro/quote_store.h"
#include "tools/kestro/viewer_content.h"

namespace kestrova::kestro {

class KestroWindow : public QMainWindow {
  Q_OBJECT

 public:
  /// Reads the data of STORE (opened or not: STORE_ERROR says why not).
  KestroWindow(QuoteStore& store, const std::string& storeError, QWidget* parent = nullptr);

  /// Shows the group and instrument DOCUMENT names; false with REASON set
  /// when the group has no quotes or lacks the instrument.
  bool ShowDocument(const Document& document, std::string& reason);
  /// Selects GROUP (its Name); false when it is not listed.
  bool SelectGroup(const std::string& group);
  /// Selects instrument NUMBER of the current group; false when not listed.
  bool SelectInstrument(int32_t number);

  QListWidget* Groups() const { return groups_; }
  QTreeWidget* Instruments() const { return instruments_; }
  QuoteChart* Chart() const { return chart_; }

 private:
  void FillGroups();
  /// Widens the group pane to its longest name, up to a limit.
  void FitGroupPane();
  void ShowGroup(QListWidgetItem* item);
  void ShowInstrument(QTreeWidgetItem* item);
  std::string CurrentGroup() const;

  QuoteStore& store_;
  QListWidget* groups_;
  QTreeWidget* instruments_;
  QuoteChart* chart_;
  QLabel* status_;
};

}  // namespace kestrova::kestro
