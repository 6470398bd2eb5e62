// One repaint of the viewer's chart on the longest series a quote file can
// hold (a quote on every one of the 14,610 days of a slot, an extended group:
// four lines and the value-5 bars), beside the way it was drawn before in
// the same run: every day of each line stroked as one antialiased path. The
// goal: a repaint within 50 ms.
//
//   QT_QPA_PLATFORM=offscreen build/bin/kestro_repaint_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdint>

#include "db/quote_file_layout.h"
#include "tools/kestro/quote_chart.h"

namespace {

using kestrova::db::DayRecord;
using kestrova::kestro::QuoteChart;
using kestrova::kestro::QuoteSeries;

// Every day of the slot: a walk with the day's high, low, open and volume,
// or (DAMAGED) values anywhere in their range from day to day, as a damaged
// file reads.
QuoteSeries FullSlot(bool damaged) {
  QuoteSeries series;
  series.kind = kestrova::db::RecordKind::Extended;
  uint32_t state = 12345;
  int64_t close = 500000;
  for (uint32_t d = 0; d < kestrova::db::kDaysPerSlot; ++d) {
    state = state * 1103515245u + 12345u;
    close += close * (static_cast<int>((state >> 16) % 401) - 200) / 10000;
    if (close < 100) close = 100;
    DayRecord r;
    r.dayNumber = static_cast<uint16_t>(32874 + d);
    const uint32_t c = damaged ? 100 + (state >> 4) % 5000000 : static_cast<uint32_t>(close);
    r.values = {c, c - c / 100, c + c / 50, c - c / 40, (state >> 8) % 900000};
    series.days.push_back(r);
  }
  return series;
}

constexpr int kWidth = 1000, kHeight = 420;

void BM_ChartRepaint(benchmark::State& state) {
  QuoteChart chart;
  chart.resize(kWidth, kHeight);
  chart.SetSeries(QStringLiteral("Instrument"), FullSlot(state.range(0) != 0));
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    chart.render(&image);
    benchmark::DoNotOptimize(image.bits());
  }
  state.counters["points"] = chart.PaintedPoints();
}

// The drawing before: each of the four lines one antialiased path through
// every day, the bars one rectangle a day.
void BM_EveryDayPathsBaseline(benchmark::State& state) {
  const QuoteSeries series = FullSlot(state.range(0) != 0);
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  const double first = series.days.front().dayNumber, last = series.days.back().dayNumber;
  for (auto _ : state) {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(image.rect(), Qt::white);
    const double barWidth = std::max(1.0, kWidth / double(series.days.size()) * 0.8);
    for (const DayRecord& day : series.days) {
      const double x = (day.dayNumber - first) / (last - first) * kWidth;
      p.fillRect(QRectF(x - barWidth / 2, kHeight - 40, barWidth, 40.0 * day.values[4] / 900000),
                 QColor(0xb9, 0xc9, 0xe6));
    }
    for (int line = 3; line >= 0; --line) {
      QPainterPath path;
      bool start = true;
      for (const DayRecord& day : series.days) {
        const QPointF point((day.dayNumber - first) / (last - first) * kWidth,
                            kHeight - day.values[line] / 5100000.0 * (kHeight - 40));
        if (start)
          path.moveTo(point);
        else
          path.lineTo(point);
        start = false;
      }
      p.setPen(QPen(Qt::blue, line == 0 ? 2.0 : 1.0));
      p.drawPath(path);
    }
    benchmark::DoNotOptimize(image.bits());
  }
}

// Argument 0: a walk; 1: a damaged file's values.
BENCHMARK(BM_ChartRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EveryDayPathsBaseline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
