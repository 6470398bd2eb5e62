// The viewer's toolkit-free parts, the same for the Qt and the Win32 view:
// the command line the shell gives, and the chart's geometry for a font of
// fixed measures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/kestro/chart_geometry.h"
#include "tools/kestro/command_line.h"

namespace kestrova::kestro {
namespace {

TEST(ViewerCommandLineTest, PiecesOfADocumentPathAreJoinedAndTheScreenshotIsTakenOut) {
  struct Case {
    std::vector<std::string> arguments;
    std::string document, screenshot;
  };
  const Case cases[] = {
      {{}, "", ""},
      {{"C:\\Dokumenty\\portfel.kvi"}, "C:\\Dokumenty\\portfel.kvi", ""},
      // "Kestro.exe %1" unquoted: a path with blanks arrives in pieces.
      {{"C:\\Moje", "dokumenty\\Mój", "portfel.kvi"}, "C:\\Moje dokumenty\\Mój portfel.kvi", ""},
      {{"a.kvi", "--screenshot", "out.png"}, "a.kvi", "out.png"},
      {{"--screenshot", "out.png", "Mój", "portfel.kvs"}, "Mój portfel.kvs", "out.png"},
      // Without its file the option is a piece of the document's name.
      {{"a", "--screenshot"}, "a --screenshot", ""},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.document, c.document);
    EXPECT_EQ(line.screenshot, c.screenshot);
  }
}

// Every character 7 pixels wide, lines 14 high.
class FixedMeasure : public ChartTextMeasure {
 public:
  int Height() const override { return 14; }
  int Ascent() const override { return 11; }
  int Width(const std::string& text) const override { return 7 * static_cast<int>(text.size()); }
};

QuoteSeries Series(db::RecordKind kind, const std::vector<uint32_t>& quotes) {
  QuoteSeries series;
  series.kind = kind;
  uint16_t day = 12000;
  for (uint32_t quote : quotes) {
    db::DayRecord record{};
    record.dayNumber = day++;
    record.values[0] = quote;
    series.days.push_back(record);
  }
  return series;
}

TEST(ChartGeometryTest, NoSeriesShowsTheTextAndATinyChartNothing) {
  const FixedMeasure measure;
  const ChartDrawing empty = LayOutChart("", {}, "Brak", 640, 360, measure);
  EXPECT_TRUE(empty.empty);
  EXPECT_EQ(empty.emptyText, "Brak");
  const ChartDrawing tiny =
      LayOutChart("T", Series(db::RecordKind::Ordinary, {10000, 20000}), "", 100, 60, measure);
  EXPECT_FALSE(tiny.empty);
  EXPECT_TRUE(tiny.tooSmall);
  EXPECT_TRUE(tiny.lines.empty());
}

TEST(ChartGeometryTest, TheLayoutFollowsTheFontAndTheGridHasNoNegativeZero) {
  const FixedMeasure measure;
  // Quotes round zero: the grid passes through it.
  const ChartDrawing d = LayOutChart(
      "Tytuł", Series(db::RecordKind::Ordinary, {1, 30000, 100, 15000, 2}), "", 640, 360, measure);
  ASSERT_FALSE(d.empty);
  ASSERT_FALSE(d.tooSmall);
  EXPECT_EQ(d.plot.left, 7 * 8 + 14);  // "00000.00" and the gap
  EXPECT_EQ(d.plot.top, 14 * 2 + 12);
  EXPECT_EQ(d.plot.width, 640 - d.plot.left - 16);
  EXPECT_EQ(d.plot.height, 360 - d.plot.top - 14 - 14);
  EXPECT_EQ(d.title, "Tytuł");
  ASSERT_EQ(d.legend.size(), 1u);  // an ordinary group: the quote only
  EXPECT_EQ(d.legend[0].label, "Kurs");
  ASSERT_FALSE(d.grid.empty());
  for (const GridLine& line : d.grid) {
    EXPECT_NE(line.label[0], '-') << line.label;
    EXPECT_GE(line.y, d.plot.top);
    EXPECT_LE(line.y, d.plot.Bottom());
  }
  ASSERT_EQ(d.dates.size(), 3u);
  EXPECT_EQ(d.dates[0].at.x, d.plot.left);  // the first date starts at the frame
  ASSERT_EQ(d.lines.size(), 1u);
  EXPECT_TRUE(d.valueBars.empty());
}

TEST(ChartGeometryTest, AnExtendedGroupHasFourLinesAndBarsAndALongSeriesFewPoints) {
  const FixedMeasure measure;
  std::vector<uint32_t> quotes;
  for (int i = 0; i < 14610; ++i)
    quotes.push_back(static_cast<uint32_t>(100000 + (i * 7919) % 5000));
  QuoteSeries series = Series(db::RecordKind::Extended, quotes);
  for (db::DayRecord& day : series.days) {
    day.values[1] = day.values[0] - 100;
    day.values[2] = day.values[0] + 100;
    day.values[3] = day.values[0] - 50;
    day.values[4] = 1000 + day.dayNumber % 17;
  }
  const ChartDrawing d = LayOutChart("", series, "", 640, 360, measure);
  ASSERT_EQ(d.lines.size(), 4u);
  EXPECT_EQ(d.lines.back().value, 0);  // the quote last, on top
  EXPECT_EQ(d.legend.size(), 5u);      // four lines and the bars
  EXPECT_TRUE(d.legend.back().box);
  EXPECT_FALSE(d.valueBars.empty());
  const int columns = d.plot.width + 1;
  EXPECT_LE(d.points, 4 * columns * 4);
  for (const ChartLine& line : d.lines) EXPECT_LE(line.bars.size(), static_cast<size_t>(columns));
}

}  // namespace
}  // namespace kestrova::kestro
