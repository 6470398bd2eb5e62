/*
 * Spreads a series of days over pixel columns, so that drawing cost follows the chart's width.
 * Both reducers place a day through ColumnOf, so bars and lines given the same range and column
 * count line up.
 */
#include "tools/kestro/chart_decimation.h"

#include <algorithm>

namespace kestrova::kestro {
namespace {

int ColumnOf(double day, double firstDay, double lastDay, int columns) {
  if (columns <= 1 || lastDay <= firstDay) return 0;
  // The 0.5 rounds to the nearest column: with days 0 to 300 and 101 columns, day 50 gives 16.67 +
  // 0.5, cut to 17.
  const int column =
      static_cast<int>((day - firstDay) / (lastDay - firstDay) * (columns - 1) + 0.5);
  return std::clamp(column, 0, columns - 1);
}

}  // namespace

std::vector<ColumnValues> ReduceToColumns(const std::vector<db::DayRecord>& days, int value,
                                          double firstDay, double lastDay, int columns) {
  std::vector<ColumnValues> out;
  if (columns <= 0) return out;
  for (const db::DayRecord& day : days) {
    const double v = day.values[value] / 10000.0;
    const int column = ColumnOf(day.dayNumber, firstDay, lastDay, columns);
    // Looks at the newest entry alone, so the days must come in date order; going back to an
    // earlier column would add a second entry for it.
    if (out.empty() || out.back().column != column) {
      out.push_back({column, v, v, v, v, true});
      continue;
    }
    ColumnValues& c = out.back();
    if (v < c.low) {
      c.low = v;
      c.lowFirst = false;  // the low is now the later of the two
    }
    if (v > c.high) {
      c.high = v;
      c.lowFirst = true;
    }
    c.last = v;
  }
  return out;
}

std::vector<uint32_t> ColumnMaxima(const std::vector<db::DayRecord>& days, int value,
                                   double firstDay, double lastDay, int columns) {
  std::vector<uint32_t> out(static_cast<std::size_t>(std::max(columns, 0)), 0);
  if (columns <= 0) return out;
  for (const db::DayRecord& day : days) {
    uint32_t& m = out[ColumnOf(day.dayNumber, firstDay, lastDay, columns)];
    m = std::max(m, day.values[value]);
  }
  return out;
}

}  // namespace kestrova::kestro
