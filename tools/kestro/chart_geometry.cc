#include "tools/kestro/chart_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "base/dates.h"
#include "tools/kestro/chart_decimation.h"

namespace kestrova::kestro {
namespace {

// A stored value is in units of 0.0001.
double Quote(uint32_t stored) { return stored / 10000.0; }

struct LineStyle {
  int value;  // position in DayRecord::values
  const char* label;
  ChartColor color;
  double width;
};

// The quote first; values 1, 2 and 3 of an extended group after it.
constexpr LineStyle kQuoteLine{0, "Kurs", {0x1f, 0x5f, 0xbf}, 2.0};
constexpr LineStyle kExtraLines[] = {{1, "Wartość 1", {0x9a, 0x9a, 0x9a}, 1.0},
                                     {2, "Wartość 2", {0x2e, 0x9d, 0x4a}, 1.0},
                                     {3, "Wartość 3", {0xc8, 0x3c, 0x3c}, 1.0}};
constexpr const char* kBarLabel = "Wartość 5";

// A round step for about COUNT grid lines over SPAN.
double NiceStep(double span, int count) {
  if (span <= 0) return 1;
  const double raw = span / count;
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
    if (raw <= m * power) return m * power;
  }
  return 10 * power;
}

// VALUE with DECIMALS decimals; a value that rounds to zero has no sign
// (the grid's steps add up to a hair below zero).
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string out = text;
  if (!out.empty() && out[0] == '-' && out.find_first_not_of("0.", 1) == std::string::npos) {
    out.erase(0, 1);
  }
  return out;
}

}  // namespace

ChartDrawing LayOutChart(const std::string& title, const QuoteSeries& series,
                         const std::string& emptyText, int width, int height,
                         const ChartTextMeasure& text) {
  ChartDrawing d;
  if (series.days.empty()) {
    d.emptyText = emptyText;
    return d;
  }
  d.empty = false;
  const std::vector<db::DayRecord>& days = series.days;

  const bool extended = series.kind == db::RecordKind::Extended;
  std::vector<LineStyle> lines{kQuoteLine};
  if (extended) lines.insert(lines.end(), std::begin(kExtraLines), std::end(kExtraLines));

  // The value range over every drawn line; the days from first to last.
  double low = Quote(days.front().values[0]), high = low;
  uint32_t highestBar = 0;
  for (const db::DayRecord& day : days) {
    for (const LineStyle& line : lines) {
      low = std::min(low, Quote(day.values[line.value]));
      high = std::max(high, Quote(day.values[line.value]));
    }
    highestBar = std::max(highestBar, day.values[4]);
  }
  if (high - low < 1e-9) {
    low -= 1;
    high += 1;
  }
  const double margin = (high - low) * 0.05;
  low -= margin;
  high += margin;
  const double firstDay = days.front().dayNumber;
  const double lastDay = std::max(firstDay + 1, double(days.back().dayNumber));
  d.firstDay = firstDay;
  d.lastDay = lastDay;

  // Title and legend above, value labels on the left, dates below.
  const int lineHeight = text.Height();
  const int top = lineHeight * 2 + 12;
  const int left = text.Width("00000.00") + 14;
  const PixelRect plot{left, top, width - left - 16, height - top - lineHeight - 14};
  d.plot = plot;
  if (plot.width < 20 || plot.height < 20) {
    d.tooSmall = true;
    return d;
  }
  const int barHeight = extended && highestBar > 0 ? plot.height / 5 : 0;
  const int lineAreaBottom = plot.Bottom() - barHeight;
  const int lineAreaHeight = plot.height - barHeight;

  auto x = [&](double day) {
    return plot.left + (day - firstDay) / (lastDay - firstDay) * plot.width;
  };
  auto y = [&](double value) {
    return lineAreaBottom - (value - low) / (high - low) * lineAreaHeight;
  };

  d.title = title;
  d.titleArea = {left, 4, plot.width, lineHeight + 2};

  // Legend.
  int legendX = left;
  const int legendY = 8 + lineHeight + lineHeight / 2;
  const int baseline = legendY + text.Ascent() / 2 - 1;
  for (const LineStyle& line : lines) {
    d.legend.push_back({line.label, line.color, false, legendX, legendY, legendX + 22, baseline});
    legendX += 22 + text.Width(line.label) + 16;
  }
  if (barHeight > 0) {
    d.legend.push_back({kBarLabel, kChartBarColor, true, legendX, legendY, legendX + 22, baseline});
  }

  // Grid with value labels.
  const double step = NiceStep(high - low, 5);
  for (double v = std::ceil(low / step) * step; v <= high; v += step) {
    const double yy = y(v);
    d.grid.push_back({yy,
                      {0, yy - lineHeight / 2.0, double(left - 6), double(lineHeight)},
                      Fixed(v, step < 1 ? 2 : 0)});
  }
  // Date labels: first, middle and last day.
  const std::size_t middle = days.size() / 2;
  for (std::size_t i : {std::size_t(0), middle, days.size() - 1}) {
    const uint16_t day = days[i].dayNumber;
    const std::string label = base::DataNaTekst(day);
    const double center = x(day);
    const double w = text.Width(label);
    const double at = std::clamp(center - w / 2, double(plot.left), plot.Right() - w);
    d.dates.push_back({{at, double(plot.Bottom() + text.Ascent() + 6)}, label});
  }

  // Value 5 as bars along the bottom; bars and lines stay inside the frame.
  d.clip = {plot.left + 1, plot.top + 1, plot.width - 1, plot.height - 1};
  // Each series is first reduced to its pixel columns, so that a repaint
  // costs the same for sixty days as for forty years of them.
  const int columns = plot.width + 1;
  if (barHeight > 0) {
    const std::vector<uint32_t> bars = ColumnMaxima(days, 4, firstDay, lastDay, columns);
    const double barWidth =
        std::clamp(plot.width / double(days.size()) * 0.8, 1.0, double(plot.width));
    for (int c = 0; c < columns; ++c) {
      if (bars[c] == 0) continue;
      const double h = double(bars[c]) / highestBar * (barHeight - 4);
      d.valueBars.push_back({plot.left + c - barWidth / 2, plot.Bottom() - h, barWidth, h});
    }
  }

  // The lines, the quote last so that it lies on top. Where the days lie
  // closer than a pixel, each column is one upright bar of the line's width
  // from its lowest to its highest value, stretched to the value the line
  // left the column before at; where columns with days lie apart, they are
  // joined by strokes. A path of thousands of full-height zigzags (a
  // damaged file) would cost a painter seconds to fill.
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    ChartLine out;
    out.value = it->value;
    out.color = it->color;
    out.width = it->width;
    const double w = it->width;
    bool first = true;
    int previousColumn = 0;
    double previousLast = 0;
    const std::vector<ColumnValues> reduced =
        ReduceToColumns(days, it->value, firstDay, lastDay, columns);
    for (const ColumnValues& c : reduced) {
      const double xx = plot.left + c.column;
      const bool adjacent = !first && c.column == previousColumn + 1;
      double spanLow = c.low, spanHigh = c.high;
      if (adjacent) {
        spanLow = std::min(spanLow, previousLast);
        spanHigh = std::max(spanHigh, previousLast);
      } else if (!first) {
        out.strokes.push_back(
            {{double(plot.left + previousColumn), y(previousLast)}, {xx, y(c.first)}});
        d.points += 2;
      }
      if (adjacent || spanLow != spanHigh || reduced.size() == 1) {
        const double upper = y(spanHigh), lower = y(spanLow);
        out.bars.push_back({xx - w / 2, upper - w / 2, w, lower - upper + w});
        d.points += 2;
      }
      previousColumn = c.column;
      previousLast = c.last;
      first = false;
    }
    d.lines.push_back(std::move(out));
  }
  return d;
}

}  // namespace kestrova::kestro
