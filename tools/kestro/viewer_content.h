// What the viewer's window shows, whatever draws it: the texts of its
// lists and status line, the chart an instrument row stands for (a linked
// instrument's parent's quotes when it has none of its own), and the check
// of a document's group and instrument against the lists.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/kestro/document.h"
#include "tools/kestro/quote_store.h"

namespace kestrova::kestro {

/// The window title.
inline constexpr const char* kWindowTitle = "Kestrova";
/// The class of the main window: the setup and the removal find and close
/// the running viewer by it.
inline constexpr const char* kWindowClass = "TKESTROGL";

/// Columns of the instrument list.
enum InstrumentColumn {
  kColumnName,
  kColumnLast,
  kColumnChange,
  kColumnFirstDate,
  kColumnLastDate
};
inline constexpr int kInstrumentColumns = 5;
/// The headers of the instrument list's columns.
inline constexpr const char* kInstrumentHeaders[kInstrumentColumns] = {
    "Nazwa", "Ostatni kurs", "Zmiana %", "Pierwsze notowanie", "Ostatnie notowanie"};

/// The widest the group pane grows to fit its names, and its least width.
inline constexpr int kGroupPaneMinWidth = 180;
inline constexpr int kGroupPaneMaxWidth = 420;

/// The text of INSTRUMENT in column COLUMN.
std::string InstrumentCell(const InstrumentRow& instrument, int column);
/// Whether column COLUMN holds numbers (right-aligned).
bool IsNumberColumn(int column);

/// The text a group is listed with.
std::string GroupLabel(const GroupRow& group);

/// The status line: settings.db unreadable, the groups listed, a group's
/// instruments.
std::string StoreErrorStatus(const std::string& storeError);
std::string GroupsStatus(std::size_t groups);
std::string InstrumentsStatus(const std::string& groupLabel, std::size_t instruments);
/// The texts shown instead of a chart: no instrument chosen, none of its
/// quotes, settings.db unreadable.
inline constexpr const char* kChooseInstrumentText =
    "Wybierz instrument, aby zobaczyć jego notowania.";
inline constexpr const char* kNoQuotesText = "Brak notowań tego instrumentu.";
inline constexpr const char* kNoDataText =
    "Brak danych: najpierw zainstaluj program i pobierz notowania.";

/// The chart of an instrument row: the series, or nothing when the quote
/// file cannot be read or lacks the instrument.
struct InstrumentChart {
  std::optional<QuoteSeries> series;
  std::string title;
};
InstrumentChart ChartOfInstrument(QuoteStore& store, const std::string& group,
                                  const InstrumentRow& instrument);

/// Why DOCUMENT cannot be shown: its group is not listed, or the group lacks
/// its instrument.
std::string MissingGroupReason(const Document& document);
std::string MissingInstrumentReason(const Document& document);
/// The window title while DOCUMENT is shown.
std::string DocumentWindowTitle(const Document& document);

}  // namespace kestrova::kestro
