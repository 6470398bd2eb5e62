// The viewer on what daily use brings: a series with a quote on every one
// of the 14,610 days of its slot, a linked instrument that follows its
// parent's quotes, an instrument with no quotes at all, and group names too
// long for a narrow pane.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>

#include "db/quote_file_layout.h"
#include "install/data_directory.h"
#include "kestro/kestro_machine.h"
#include "tools/kestro/chart_decimation.h"
#include "tools/kestro/main_window.h"
#include "tools/kestro/quote_store.h"

namespace kestrova::kestro {
namespace {

using namespace kestrova::kestro::testing;

constexpr const char* kLongTitle =
    "Fundusze zagraniczne – świat, rynki wschodzące i obligacje korporacyjne";

std::vector<TestGroup> DailyUseGroups() {
  return {
      {"Akcje",
       "Akcje – rynek główny GPW",
       true,
       {{100001, "Gdańska Stocznia 1", 100001, 45678, 0, 0, true},
        {100002, "Żubr Energia 2", 100002, 231000, 40},
        {100004, "Pomorska Żegluga 4", 100004, 0, 0, 100001},
        {100005, "Mazowiecki Zbóż 5", 100005, 0, 0, 999999}}},
      {"Fundusze_Zagraniczne",
       kLongTitle,
       true,
       {{107001, "Bałtyk Obligacji 1", 107001, 10000, 30}}},
  };
}

class KestroDailyUseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    machine_ = std::make_unique<KestroMachine>(dir_.Path(), DailyUseGroups());
  }
  void TearDown() override { machine_.reset(); }

  std::unique_ptr<KestroWindow> OpenWindow() {
    store_ = std::make_unique<QuoteStore>(install::DataDirectory().value_or(std::string()));
    std::string error;
    EXPECT_TRUE(store_->Open(error)) << error;
    auto window = std::make_unique<KestroWindow>(*store_, error);
    window->resize(1000, 640);
    window->show();
    QApplication::processEvents();
    return window;
  }

  kestrova::testing::TempDir dir_{"kestro-daily"};
  std::unique_ptr<KestroMachine> machine_;
  std::unique_ptr<QuoteStore> store_;
};

// Each column keeps the lowest and highest value of its days, and the value
// entering and leaving it, whatever the series' length.
TEST(ChartDecimationTest, EachColumnKeepsItsDaysLowHighFirstAndLast) {
  std::vector<db::DayRecord> days;
  for (uint32_t d = 0; d < db::kDaysPerSlot; ++d) {
    db::DayRecord r;
    r.dayNumber = static_cast<uint16_t>(32874 + d);
    r.values[0] = 100000 + (d * 7919u) % 50000 + (d % 97 == 0 ? 400000 : 0);
    days.push_back(r);
  }
  for (int columns : {1, 2, 600, 20000}) {
    SCOPED_TRACE(columns);
    const double first = days.front().dayNumber, last = days.back().dayNumber;
    const std::vector<ColumnValues> reduced = ReduceToColumns(days, 0, first, last, columns);
    ASSERT_LE(reduced.size(), static_cast<std::size_t>(columns));
    std::map<int, std::vector<double>> byColumn;
    for (const db::DayRecord& r : days) {
      const int c = columns == 1 ? 0
                                 : static_cast<int>(std::lround((r.dayNumber - first) /
                                                                (last - first) * (columns - 1)));
      byColumn[c].push_back(r.values[0] / 10000.0);
    }
    ASSERT_EQ(reduced.size(), byColumn.size());
    for (const ColumnValues& c : reduced) {
      const std::vector<double>& v = byColumn.at(c.column);
      EXPECT_EQ(c.first, v.front());
      EXPECT_EQ(c.last, v.back());
      EXPECT_EQ(c.low, *std::min_element(v.begin(), v.end()));
      EXPECT_EQ(c.high, *std::max_element(v.begin(), v.end()));
    }
  }
}

// Forty years of days are drawn with a few points per pixel column: a
// repaint costs as much as for a short series.
TEST_F(KestroDailyUseTest, AFullSlotIsDrawnWithAtMostFourPointsPerColumnAndLine) {
  auto window = OpenWindow();
  ASSERT_TRUE(window->SelectGroup("Akcje"));
  ASSERT_TRUE(window->SelectInstrument(100001));
  QuoteChart* chart = window->Chart();
  ASSERT_EQ(chart->QuotePoints().size(), db::kDaysPerSlot);
  QImage image(chart->size(), QImage::Format_ARGB32);
  chart->render(&image);
  EXPECT_GT(chart->PaintedPoints(), 0);
  EXPECT_LE(chart->PaintedPoints(), 4 /* lines */ * 4 * (chart->width() + 1));
}

TEST_F(KestroDailyUseTest, ALinkedInstrumentShowsItsParentsQuotesAndSaysSo) {
  auto window = OpenWindow();
  ASSERT_TRUE(window->SelectGroup("Akcje"));
  ASSERT_TRUE(window->SelectInstrument(100001));
  const std::vector<QPointF> parent = window->Chart()->QuotePoints();
  ASSERT_FALSE(parent.empty());

  ASSERT_TRUE(window->SelectInstrument(100004));
  EXPECT_EQ(window->Chart()->QuotePoints(), parent);
  EXPECT_EQ(window->Chart()->Title().toStdString(),
            "Pomorska Żegluga 4 – notowania instrumentu nadrzędnego: Gdańska Stocznia 1");
}

// No quotes and no parent to follow: the message is the program's Polish
// text alone, whatever the reason the file gave.
TEST_F(KestroDailyUseTest, AnInstrumentWithoutQuotesIsSaidSoInPolishOnly) {
  auto window = OpenWindow();
  ASSERT_TRUE(window->SelectGroup("Akcje"));
  ASSERT_TRUE(window->SelectInstrument(100005));
  EXPECT_TRUE(window->Chart()->QuotePoints().empty());
  EXPECT_EQ(window->Chart()->EmptyText().toStdString(), "Brak notowań tego instrumentu.");
}

TEST_F(KestroDailyUseTest, EveryGroupNameIsShownWhole) {
  auto window = OpenWindow();
  QListWidget* groups = window->Groups();
  ASSERT_EQ(groups->count(), 2);
  const QFontMetrics fm = groups->fontMetrics();
  for (int row = 0; row < groups->count(); ++row) {
    QListWidgetItem* item = groups->item(row);
    SCOPED_TRACE(item->text().toStdString());
    const QRect rect = groups->visualItemRect(item);
    const int textWidth = fm.horizontalAdvance(item->text());
    const int linesNeeded = (textWidth + rect.width() - 1) / std::max(rect.width(), 1);
    // Either the name fits on its line, or the row is high enough for the
    // lines it wraps into.
    EXPECT_TRUE(textWidth <= rect.width() || rect.height() >= linesNeeded * fm.lineSpacing())
        << textWidth << " in " << rect.width() << "x" << rect.height();
  }
}

// The program itself, offscreen, on the full slot and on the linked
// instrument. KESTRO_PICTURES=DIR keeps the two pictures.
TEST_F(KestroDailyUseTest, TheProgramRendersTheFullSlotAndTheLinkedInstrument) {
  const std::string program = std::string(KESTROVA_BIN_DIR) + "/Kestro.exe";
  const std::string env = "QT_QPA_PLATFORM=offscreen KESTROVA_ASSUME=yes KESTROVA_ROOT='" +
                          machine_->Root().string() + "' ";
  const std::pair<const char*, int> shots[] = {{"kestro-14610-dni.png", 100001},
                                               {"kestro-instrument-powiazany.png", 100004}};
  for (const auto& [name, number] : shots) {
    SCOPED_TRACE(name);
    const fs::path document = dir_.Path() / "dokument.kvi";
    std::ofstream(document) << "[Kestrova]\nGrupa=Akcje\nInstrument=" << number << "\n";
    const fs::path png = dir_.Path() / name;
    int code = -1;
    RunCommand(env + "'" + program + "' '" + document.string() + "' --screenshot '" + png.string() +
                   "' 2>&1",
               &code);
    EXPECT_EQ(code, 0);
    QImage image(QString::fromStdString(png.string()));
    ASSERT_FALSE(image.isNull());
    if (const char* keep = std::getenv("KESTRO_PICTURES")) {
      fs::copy_file(png, fs::path(keep) / name, fs::copy_options::overwrite_existing);
    }
  }
}

}  // namespace
}  // namespace kestrova::kestro
