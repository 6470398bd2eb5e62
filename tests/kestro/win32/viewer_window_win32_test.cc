// The viewer's Win32 view in the test process, on a machine as the setup
// and the updater leave it: the lists show the groups that have quotes and
// their instruments with the figures of settings.db, the chart draws the
// series reduced to its pixel columns, and a document picks its group and
// instrument. Windows need a display (Xvfb under Wine): without one the
// tests are skipped.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "db/query_table.h"
#include "db/settings_database.h"
#include "db/sqlite_connection.h"
#include "kestro/win32/viewer_machine.h"
#include "platform/file_system.h"
#include "tools/kestro/chart_decimation.h"
#include "tools/kestro/viewer_content.h"
#include "tools/kestro/win32/viewer_window.h"

namespace kestrova::kestro {
namespace {

using namespace kestrova::kestro::testing;

class ViewerWindowWin32Test : public ::testing::Test {
 protected:
  void Open(const std::vector<TestGroup>& groups) {
    machine_ = std::make_unique<ViewerMachine>(dir_.Path(), groups);
    store_ = std::make_unique<QuoteStore>(machine_->DataDir());
    ASSERT_TRUE(store_->Open(storeError_)) << storeError_;
    OpenWindow();
  }
  void OpenWindow() {
    window_ = std::make_unique<win32::ViewerWindow>(*store_, storeError_);
    if (!window_->Create(1100, 680)) GTEST_SKIP() << "no display: no window can be made";
  }

  kestrova::testing::TempDir dir_{"kestro-win32"};
  std::unique_ptr<ViewerMachine> machine_;
  std::unique_ptr<QuoteStore> store_;
  std::string storeError_;
  std::unique_ptr<win32::ViewerWindow> window_;
};

TEST_F(ViewerWindowWin32Test, ListsTheGroupsWithQuotesAndTheirInstrumentsWithTheirFigures) {
  Open(StandardGroups());
  if (!window_->Handle()) return;
  // In the order of G3; the group without a quote file is left out.
  EXPECT_EQ(window_->GroupTexts(),
            (std::vector<std::string>{"Akcje – rynek główny GPW",
                                      "Fundusze inwestycyjne – wyceny jednostek"}));
  EXPECT_EQ(window_->GroupNames(), (std::vector<std::string>{"Akcje", "Fundusze_Inwestycyjne"}));
  EXPECT_EQ(window_->Title(), "Kestrova");

  db::TDISQLite3Database settings;
  ASSERT_TRUE(
      db::OpenSettingsForReading(settings, platform::PathText(machine_->SettingsFile()), ""));
  for (const std::string& group : window_->GroupNames()) {
    SCOPED_TRACE(group);
    ASSERT_TRUE(window_->SelectGroup(group));
    db::TSQLiteTable rows(
        settings, "SELECT PLK, FN, R7, R8, R9, R10 FROM Indeks WHERE GRP = ? ORDER BY Lp", {group});
    ASSERT_EQ(static_cast<size_t>(window_->InstrumentRows()), rows.RowCount());
    for (int i = 0; !rows.Eof(); rows.Next(), ++i) {
      EXPECT_EQ(window_->InstrumentText(i, kColumnName), rows.FieldAsString("FN"));
      EXPECT_EQ(window_->InstrumentText(i, kColumnLast), rows.FieldAsString("R7"));
      EXPECT_EQ(window_->InstrumentText(i, kColumnChange), rows.FieldAsString("R8"));
      EXPECT_EQ(window_->InstrumentText(i, kColumnFirstDate), rows.FieldAsString("R9"));
      EXPECT_EQ(window_->InstrumentText(i, kColumnLastDate), rows.FieldAsString("R10"));
      EXPECT_EQ(std::to_string(window_->InstrumentNumber(i)), rows.FieldAsString("PLK"));
    }
    // The first instrument is charted at once.
    EXPECT_EQ(window_->ChartTitle(), window_->InstrumentText(0, kColumnName));
  }
  EXPECT_EQ(window_->StatusText(), "Fundusze inwestycyjne – wyceny jednostek: instrumentów 3");
  EXPECT_FALSE(window_->SelectGroup("Złoto_i_Surowce"));
}

TEST_F(ViewerWindowWin32Test, ALongGroupNameWrapsOntoMoreLinesInsteadOfBeingCutOff) {
  std::vector<TestGroup> groups = StandardGroups();
  groups.push_back({"Obligacje",
                    "Obligacje skarbowe i korporacyjne rynku Catalyst – wyceny dzienne, ceny "
                    "czyste i brudne oraz rentowności do wykupu",
                    true,
                    {{3002, "Obligacja 1", 1, 1000000, 30}}});
  Open(groups);
  if (!window_->Handle()) return;
  ASSERT_EQ(window_->GroupNames(),
            (std::vector<std::string>{"Akcje", "Fundusze_Inwestycyjne", "Obligacje"}));
  EXPECT_EQ(window_->GroupTexts()[2], groups.back().title);
  // Two lines or more, where a short name takes one.
  EXPECT_GT(window_->GroupRowPixels(2), window_->GroupRowPixels(0) * 3 / 2);
}

// The columns of the quote line the chart drew: where its upright bars stand
// and where its strokes start and end.
std::set<int> DrawnColumns(const ChartDrawing& drawing, const ChartLine& line) {
  std::set<int> columns;
  for (const ChartArea& bar : line.bars) {
    columns.insert(static_cast<int>(std::lround(bar.x + bar.width / 2)) - drawing.plot.left);
  }
  for (const ChartSegment& stroke : line.strokes) {
    columns.insert(static_cast<int>(std::lround(stroke.from.x)) - drawing.plot.left);
    columns.insert(static_cast<int>(std::lround(stroke.to.x)) - drawing.plot.left);
  }
  return columns;
}

TEST_F(ViewerWindowWin32Test, TheChartDrawsTheSeriesReducedToItsPixelColumns) {
  std::vector<TestGroup> groups = StandardGroups();
  // A full slot of daily quotes: 14,610 days on fewer than a thousand columns.
  groups[1].instruments.push_back({100001, "Pełny przedział", 3, 500000, 0, 0, true});
  Open(groups);
  if (!window_->Handle()) return;
  for (int32_t number : {1002, 100001}) {
    SCOPED_TRACE(number);
    ASSERT_TRUE(window_->SelectGroup("Akcje"));
    ASSERT_TRUE(window_->SelectInstrument(number));
    std::string error;
    const std::optional<QuoteSeries> stored = store_->Quotes("Akcje", number, error);
    ASSERT_TRUE(stored) << error;
    const QuoteSeries& shown = window_->ChartSeries();
    ASSERT_EQ(shown.days.size(), stored->days.size());
    for (size_t i = 0; i < shown.days.size(); ++i) {
      ASSERT_EQ(shown.days[i].dayNumber, stored->days[i].dayNumber);
      ASSERT_EQ(shown.days[i].values, stored->days[i].values);
    }

    window_->RepaintChart();
    const ChartDrawing& drawing = window_->LastChartDrawing();
    ASSERT_FALSE(drawing.empty);
    ASSERT_FALSE(drawing.tooSmall);
    ASSERT_EQ(drawing.lines.size(), 4u);  // Akcje is an extended group
    const ChartLine& quote = drawing.lines.back();
    EXPECT_EQ(quote.value, 0);
    const int columns = drawing.plot.width + 1;
    const std::vector<ColumnValues> reduced =
        ReduceToColumns(shown.days, 0, drawing.firstDay, drawing.lastDay, columns);
    std::set<int> expected;
    for (const ColumnValues& c : reduced) expected.insert(c.column);
    EXPECT_EQ(DrawnColumns(drawing, quote), expected);
    // Four points a column and line at most, however long the series.
    EXPECT_LE(drawing.points, 4 * columns * 4);
    EXPECT_LE(quote.bars.size(), static_cast<size_t>(columns));
    if (number == 100001) {
      EXPECT_LT(quote.bars.size() * 10, shown.days.size());
    }
    EXPECT_FALSE(drawing.valueBars.empty());
    EXPECT_EQ(drawing.title, number == 100001 ? "Pełny przedział" : "Gdańska Stocznia 1");
  }
}

TEST_F(ViewerWindowWin32Test, ADocumentPicksItsGroupAndInstrumentOrSaysWhyNot) {
  Open(StandardGroups());
  if (!window_->Handle()) return;
  Document document;
  document.file = dir_.Path() / L"Mój portfel.kvi";
  document.group = "Fundusze_Inwestycyjne";
  document.instrument = 2003;
  std::string reason;
  ASSERT_TRUE(window_->ShowDocument(document, reason)) << reason;
  EXPECT_EQ(window_->Title(), "Kestrova – Mój portfel.kvi");
  EXPECT_EQ(window_->ChartTitle(), "Łódzka Przędza 2");
  EXPECT_EQ(window_->ChartSeries().days.size(), 120u);

  document.instrument = 9999;
  EXPECT_FALSE(window_->ShowDocument(document, reason));
  EXPECT_EQ(reason, "grupa „Fundusze_Inwestycyjne” nie ma instrumentu 9999");
  document.group = "Złoto_i_Surowce";
  EXPECT_FALSE(window_->ShowDocument(document, reason));
  EXPECT_EQ(reason, "brak notowań grupy „Złoto_i_Surowce”");
}

TEST_F(ViewerWindowWin32Test, WithoutSettingsItSaysSoAndListsNothing) {
  machine_ = std::make_unique<ViewerMachine>(dir_.Path(), std::vector<TestGroup>{});
  std::filesystem::remove(machine_->SettingsFile());
  store_ = std::make_unique<QuoteStore>(machine_->DataDir());
  EXPECT_FALSE(store_->Open(storeError_));
  OpenWindow();
  if (!window_->Handle()) return;
  EXPECT_TRUE(window_->GroupTexts().empty());
  EXPECT_EQ(window_->StatusText(), "Nie można odczytać bazy ustawień: " + storeError_);
  window_->RepaintChart();
  EXPECT_TRUE(window_->LastChartDrawing().empty);
  EXPECT_EQ(window_->LastChartDrawing().emptyText, kNoDataText);
}

}  // namespace
}  // namespace kestrova::kestro
