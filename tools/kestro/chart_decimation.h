// A series reduced to what a pixel column can show: for every column the
// value where the line enters it, its lowest and highest value and the value
// where it leaves. Drawing these four points per column gives the same
// picture as drawing every day, at a cost bound by the chart's width instead
// of the series' length (forty years of daily quotes are 14,610 days).
#pragma once

#include <cstdint>
#include <vector>

#include "db/quote_file_reader.h"

namespace kestrova::kestro {

struct ColumnValues {
  int column = 0;  // 0 .. columns - 1
  double first = 0, low = 0, high = 0, last = 0;
  bool lowFirst = true;  // the low came before the high within the column
};

/// The columns of DAYS' value VALUE (a stored value / 10000), the days from
/// FIRST_DAY to LAST_DAY spread over COLUMNS columns; only the columns that
/// hold a day, in order.
std::vector<ColumnValues> ReduceToColumns(const std::vector<db::DayRecord>& days, int value,
                                          double firstDay, double lastDay, int columns);

/// The highest stored value VALUE of the days of each column (0 when none):
/// the bars of value 5.
std::vector<uint32_t> ColumnMaxima(const std::vector<db::DayRecord>& days, int value,
                                   double firstDay, double lastDay, int columns);

}  // namespace kestrova::kestro
