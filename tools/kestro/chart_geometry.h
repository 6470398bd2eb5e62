// The chart of one instrument as numbers: where the title, the legend, the
// value grid, the dates, the frame, the bars of value 5 and the lines go for
// a chart of a given size. The Qt view and the Win32 view draw exactly
// this, each with its own painter; only the text's measures come from the
// view's font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/kestro/quote_store.h"

namespace kestrova::kestro {

struct ChartColor {
  uint8_t red = 0, green = 0, blue = 0;
};

/// A rectangle of whole pixels; right and bottom are its last pixels.
struct PixelRect {
  int left = 0, top = 0, width = 0, height = 0;
  int Right() const { return left + width - 1; }
  int Bottom() const { return top + height - 1; }
};

struct ChartPoint {
  double x = 0, y = 0;
};

struct ChartArea {
  double x = 0, y = 0, width = 0, height = 0;
};

struct ChartSegment {
  ChartPoint from, to;
};

/// The measures of the chart's font, given by the view.
class ChartTextMeasure {
 public:
  virtual ~ChartTextMeasure() = default;
  virtual int Height() const = 0;
  virtual int Ascent() const = 0;
  /// The advance of TEXT (UTF-8).
  virtual int Width(const std::string& text) const = 0;
};

/// One entry of the legend: a short line (or a box for the bars) and its
/// label, whose baseline starts at TEXT_X, TEXT_Y.
struct LegendEntry {
  std::string label;
  ChartColor color;
  bool box = false;          // the bars: a filled box instead of a line
  int x = 0, y = 0;          // the line from x to x + 18 at y; the box's centre line
  int textX = 0, textY = 0;  // the label's baseline
};

/// A grid line across the plot at Y and its value, right-aligned and
/// vertically centred in LABEL_AREA.
struct GridLine {
  double y = 0;
  ChartArea labelArea;
  std::string label;
};

/// A date under the plot, its baseline starting at AT.
struct DateLabel {
  ChartPoint at;
  std::string text;
};

/// One line of the chart: upright bars (filled, not antialiased) where the
/// days lie closer than a pixel and strokes of the line's width (round
/// caps, antialiased) that join columns lying apart.
struct ChartLine {
  int value = 0;  // position in DayRecord::values
  ChartColor color;
  double width = 1;
  std::vector<ChartArea> bars;
  std::vector<ChartSegment> strokes;
};

inline constexpr ChartColor kChartEmptyTextColor{0x60, 0x60, 0x60};
inline constexpr ChartColor kChartGridColor{0xe4, 0xe4, 0xe4};
inline constexpr ChartColor kChartLabelColor{0x40, 0x40, 0x40};
inline constexpr ChartColor kChartFrameColor{0x80, 0x80, 0x80};
inline constexpr ChartColor kChartBarColor{0xb9, 0xc9, 0xe6};

/// What a chart of WIDTH x HEIGHT shows, in drawing order: the title (bold,
/// left-aligned and vertically centred in TITLE_AREA), the legend, the grid
/// with its values, the dates, the frame round PLOT, then, clipped to CLIP,
/// the bars of value 5 and the lines (the quote last, on top).
struct ChartDrawing {
  /// No series: only EMPTY_TEXT, centred and wrapped in the whole chart.
  bool empty = true;
  std::string emptyText;
  /// A series, but the chart too small for a plot: nothing but the
  /// background.
  bool tooSmall = false;
  PixelRect titleArea;
  std::string title;
  std::vector<LegendEntry> legend;
  std::vector<GridLine> grid;
  std::vector<DateLabel> dates;
  PixelRect plot;
  PixelRect clip;
  std::vector<ChartArea> valueBars;
  std::vector<ChartLine> lines;
  /// The points of all lines together: at most four per pixel column and
  /// line, however long the series.
  int points = 0;
  /// The first and last day the plot spans.
  double firstDay = 0, lastDay = 0;
};

/// The chart of SERIES under TITLE, or EMPTY_TEXT when SERIES has no days.
ChartDrawing LayOutChart(const std::string& title, const QuoteSeries& series,
                         const std::string& emptyText, int width, int height,
                         const ChartTextMeasure& text);

}  // namespace kestrova::kestro
