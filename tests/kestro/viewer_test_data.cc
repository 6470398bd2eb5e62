/*
 * Makes up the quotes of the viewer's test machines and gives them out in two forms: packed
 * records for the archives and summary rows for settings.db. Each form computes the series anew
 * from the same instrument, with its number as the seed, so the listed figures agree with the
 * charted quotes without any shared state. A change to the days or the walk belongs in the helpers
 * that both paths call.
 */
#include "kestro/viewer_test_data.h"

#include <cstdio>
#include <stdexcept>

#include "base/dates.h"
#include "db/quote_file_layout.h"
#include "db/settings_database.h"
#include "db/sqlite_connection.h"
#include "db/statements.h"

namespace kestrova::kestro::testing {

using kestrova::testing::Bytes;

// Tests rely on these values: Akcje at index 1, three instruments in the fund group, 120 quotes
// for 2003. Instrument 2004 has no quotes at all.
std::vector<TestGroup> StandardGroups() {
  return {
      {"Fundusze_Inwestycyjne",
       "Fundusze inwestycyjne – wyceny jednostek",
       true,
       {{2002, "Źródło Wzrostu 1", 1, 1250000, 180},
        {2003, "Łódzka Przędza 2", 2, 874500, 120},
        {2004, "Śląski Węgiel 3", 3, 0, 0}}},
      {"Akcje",
       "Akcje – rynek główny GPW",
       true,
       {{1002, "Gdańska Stocznia 1", 1, 4567800, 90}, {1003, "Żubr Energia 2", 2, 231000, 40}}},
      {"Złoto_i_Surowce",
       "Złoto, srebro i surowce",
       false,
       {{5002, "Ćma Technologie 1", 1, 10000, 10}}},
  };
}

namespace {

// The last archive day of every test series: Friday 28 June 2024.
constexpr int kLastDay = 12597;

// The weekdays up to kLastDay, COUNT of them, oldest first.
std::vector<uint16_t> Weekdays(int count) {
  std::vector<uint16_t> days;
  // Going back from the last day and inserting at the front leaves the days ascending. Days 0 to
  // kLastDay hold 9000 weekdays, so a larger COUNT would run below day 0.
  for (int day = kLastDay; static_cast<int>(days.size()) < count; --day) {
    // 0 is Sunday and 6 Saturday: kLastDay gives 12598 % 7 = 5, a Friday.
    const int weekday = (day + 1) % 7;  // 1 January 1990 was a Monday
    if (weekday != 6 && weekday != 0) days.insert(days.begin(), static_cast<uint16_t>(day));
  }
  return days;
}

// A deterministic walk from START: every day a small step up or down.
std::vector<uint32_t> Walk(uint32_t start, size_t count, uint32_t seed) {
  std::vector<uint32_t> values;
  int64_t value = start;
  uint32_t state = seed * 2654435761u + 12345;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    const int step = static_cast<int>((state >> 16) % 401) - 195;  // -1.95 % ... +2.05 %
    // STEP counts hundredths of a percent: 1250000 with a step of 100 becomes 1262500. The value
    // is stored after the move, so START itself is not in the result.
    value += value * step / 10000;
    // The floor keeps each close positive: WriteViewerSettings divides by one, and c / 100 in
    // InstrumentRecords stays at least 1.
    if (value < 100) value = 100;
    values.push_back(static_cast<uint32_t>(value));
  }
  return values;
}

// The days of INSTRUMENT's quotes.
std::vector<uint16_t> QuoteDays(const TestInstrument& instrument) {
  // everyDay wins over the days count, which may then be 0.
  if (!instrument.everyDay) return Weekdays(instrument.days);
  std::vector<uint16_t> days(db::kDaysPerSlot);
  for (uint32_t d = 0; d < db::kDaysPerSlot; ++d) days[d] = static_cast<uint16_t>(d);
  return days;
}

Bytes InstrumentRecords(const TestInstrument& instrument, bool extended) {
  const std::vector<uint16_t> days = QuoteDays(instrument);
  const std::vector<uint32_t> closes =
      Walk(instrument.start, days.size(), static_cast<uint32_t>(instrument.number));
  Bytes records;
  for (size_t i = 0; i < days.size(); ++i) {
    const uint32_t c = closes[i];
    // A close of 4567800 is preceded by 4522122, 4659156 and 4453605, that is 1 % below, 2 % above
    // and 2.5 % below it. The last figure lies between 10000 and 302966.
    const Bytes one = extended ? kestrova::testing::ExtendedRecord(
                                     days[i], c - c / 100, c + c / 50, c - c / 40, c,
                                     static_cast<uint32_t>(10000 + (c % 7919) * 37))
                               : kestrova::testing::OrdinaryRecord(days[i], c);
    records.insert(records.end(), one.begin(), one.end());
  }
  return records;
}

std::string Decimal2(uint32_t value) {
  char text[32];
  // 874500 becomes "87.45".
  std::snprintf(text, sizeof text, "%.2f", value / 10000.0);
  return text;
}

}  // namespace

std::vector<kestrova::testing::ArchiveEntry> ArchiveEntriesOf(const TestGroup& group) {
  const bool extended = db::RecordKindOfGroup(group.name) == db::RecordKind::Extended;
  std::vector<kestrova::testing::ArchiveEntry> entries;
  for (const TestInstrument& instrument : group.instruments) {
    // A linked instrument without quotes of its own has no entry, as the
    // server sends none for it.
    if (instrument.parentLp != 0 && instrument.days == 0) continue;
    // An instrument that is not linked gets an entry even with 0 days; its content is then empty,
    // as for 2004.
    entries.push_back({group.name + "/" + std::to_string(instrument.number) + ".txt",
                       InstrumentRecords(instrument, extended)});
  }
  return entries;
}

void WriteViewerSettings(const std::string& settingsFile, const std::vector<TestGroup>& groups) {
  db::TDISQLite3Database settings;
  if (!db::PrzygotujBaze(settings, settingsFile, nullptr)) {
    throw std::runtime_error("cannot make " + settingsFile);
  }
  int lp = 0;
  for (const TestGroup& group : groups) {
    db::WykonajSQL(settings, "INSERT INTO LstGrp (Lp, Name, G3, WL) VALUES (?, ?, ?, 1)",
                   {std::to_string(++lp), group.name, group.title});
    for (const TestInstrument& instrument : group.instruments) {
      std::string last, first, lastDate, change;
      if (instrument.days > 0 || instrument.everyDay) {
        const std::vector<uint16_t> days = QuoteDays(instrument);
        const std::vector<uint32_t> closes =
            Walk(instrument.start, days.size(), static_cast<uint32_t>(instrument.number));
        last = Decimal2(closes.back());
        first = base::DataNaTekst(db::ArchiveDayToDayNumber(days.front()));
        lastDate = base::DataNaTekst(db::ArchiveDayToDayNumber(days.back()));
        // The conversion to double comes before the subtraction, since a fall would wrap in
        // uint32_t. From 10000 to 10200 the text is "2.00"; a single quote has no predecessor and
        // gives "-100.00".
        const double percent = closes.size() > 1
                                   ? (double(closes.back()) - closes[closes.size() - 2]) * 100.0 /
                                         closes[closes.size() - 2]
                                   : -100.0;
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", percent);
        change = text;
      }
      db::WykonajSQL(settings,
                     "INSERT INTO Indeks (Lp, GRP, PLK, FN, R7, R8, R9, R10, G7) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {std::to_string(instrument.lp), group.name, std::to_string(instrument.number),
                      instrument.name, last, change, first, lastDate,
                      instrument.parentLp ? std::to_string(instrument.parentLp) : std::string()});
    }
  }
  settings.Close();
}

}  // namespace kestrova::kestro::testing
