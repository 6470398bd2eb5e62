/*
 * Turns rows and documents into the texts the viewer shows, and settles which quotes stand for an
 * instrument. The text functions depend on their arguments alone. ChartOfInstrument is the one
 * that reads from the store, first for the instrument itself and then, if that yields no days, for
 * its parent.
 */
#include "tools/kestro/viewer_content.h"

namespace kestrova::kestro {

std::string InstrumentCell(const InstrumentRow& instrument, int column) {
  switch (column) {
    case kColumnName:
      return instrument.name;
    case kColumnLast:
      return instrument.lastValue;
    case kColumnChange:
      return instrument.change;
    case kColumnFirstDate:
      return instrument.firstDate;
    case kColumnLastDate:
      return instrument.lastDate;
    default:
      return {};
  }
}

bool IsNumberColumn(int column) { return column == kColumnLast || column == kColumnChange; }

std::string GroupLabel(const GroupRow& group) {
  return group.title.empty() ? group.name : group.title;
}

std::string StoreErrorStatus(const std::string& storeError) {
  return "Nie można odczytać bazy ustawień: " + storeError;
}

std::string GroupsStatus(std::size_t groups) {
  return groups == 0 ? "Brak pobranych notowań." : "Grupy z notowaniami: " + std::to_string(groups);
}

std::string InstrumentsStatus(const std::string& groupLabel, std::size_t instruments) {
  return groupLabel + ": instrumentów " + std::to_string(instruments);
}

InstrumentChart ChartOfInstrument(QuoteStore& store, const std::string& group,
                                  const InstrumentRow& instrument) {
  InstrumentChart chart;
  std::string error;
  chart.series = store.Quotes(group, instrument.number, error);
  chart.title = instrument.name;
  // A failed read and an empty series are treated alike. With parentLp 12, Parent(12) gives the
  // group and number to read, and that group may differ from the instrument's own. If the parent
  // yields no days either, the first result stays: nothing, or a series without days.
  if ((!chart.series || chart.series->days.empty()) && instrument.parentLp > 0) {
    // A linked instrument has no quotes of its own: it follows its parent's.
    if (const std::optional<ParentInstrument> parent = store.Parent(instrument.parentLp)) {
      std::optional<QuoteSeries> own = store.Quotes(parent->group, parent->number, error);
      if (own && !own->days.empty()) {
        chart.series = std::move(own);
        // The instrument's own name stays in front, so the title still matches the selected row.
        chart.title += " – notowania instrumentu nadrzędnego: " + parent->name;
      }
    }
  }
  // The reader's reason is for support staff (kvdata check names it).
  return chart;
}

std::string MissingGroupReason(const Document& document) {
  return "brak notowań grupy „" + document.group + "”";
}

std::string MissingInstrumentReason(const Document& document) {
  return "grupa „" + document.group + "” nie ma instrumentu " + std::to_string(document.instrument);
}

std::string DocumentWindowTitle(const Document& document) {
  // Only the file name is shown, without its folder.
  return std::string(kWindowTitle) + " – " + platform::PathText(document.file.filename());
}

}  // namespace kestrova::kestro
