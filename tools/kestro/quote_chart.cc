#include "tools/kestro/quote_chart.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "base/dates.h"
#include "tools/kestro/chart_decimation.h"

namespace kestrova::kestro {
namespace {

// A stored value is in units of 0.0001.
double Quote(uint32_t stored) { return stored / 10000.0; }

struct Line {
  int value;  // position in DayRecord::values
  QString label;
  QColor color;
  qreal width;
};

// The quote first; values 1, 2 and 3 of an extended group after it.
const Line kQuoteLine{0, QStringLiteral("Kurs"), QColor(0x1f, 0x5f, 0xbf), 2.0};
const Line kExtraLines[] = {{1, QStringLiteral("Wartość 1"), QColor(0x9a, 0x9a, 0x9a), 1.0},
                            {2, QStringLiteral("Wartość 2"), QColor(0x2e, 0x9d, 0x4a), 1.0},
                            {3, QStringLiteral("Wartość 3"), QColor(0xc8, 0x3c, 0x3c), 1.0}};
const QColor kBarColor(0xb9, 0xc9, 0xe6);

QString DateText(uint16_t dayNumber) {
  return QString::fromStdString(base::DataNaTekst(dayNumber));
}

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

}  // namespace

QuoteChart::QuoteChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("wykres"));
  setMinimumSize(320, 200);
  setAutoFillBackground(true);
  emptyText_ = QStringLiteral("Wybierz instrument, aby zobaczyć jego notowania.");
}

void QuoteChart::SetSeries(const QString& title, const QuoteSeries& series) {
  title_ = title;
  series_ = series;
  emptyText_ = series_.days.empty() ? QStringLiteral("Brak notowań tego instrumentu.") : QString();
  update();
}

void QuoteChart::Clear(const QString& text) {
  title_.clear();
  series_ = {};
  emptyText_ = text;
  update();
}

std::vector<QPointF> QuoteChart::QuotePoints() const {
  std::vector<QPointF> points;
  points.reserve(series_.days.size());
  for (const db::DayRecord& day : series_.days) {
    points.emplace_back(day.dayNumber, Quote(day.values[0]));
  }
  return points;
}

void QuoteChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), Qt::white);
  const QFontMetrics fm = p.fontMetrics();

  if (series_.days.empty()) {
    p.setPen(QColor(0x60, 0x60, 0x60));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
    return;
  }

  const bool extended = series_.kind == db::RecordKind::Extended;
  std::vector<Line> lines{kQuoteLine};
  if (extended) lines.insert(lines.end(), std::begin(kExtraLines), std::end(kExtraLines));

  // The value range over every drawn line; the days from first to last.
  double low = Quote(series_.days.front().values[0]), high = low;
  uint32_t highestBar = 0;
  for (const db::DayRecord& day : series_.days) {
    for (const Line& line : lines) {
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
  const double firstDay = series_.days.front().dayNumber;
  const double lastDay = std::max(firstDay + 1, double(series_.days.back().dayNumber));

  // Title and legend above, value labels on the left, dates below.
  const int top = fm.height() * 2 + 12;
  const int left = fm.horizontalAdvance(QStringLiteral("00000.00")) + 14;
  const QRect plot(left, top, width() - left - 16, height() - top - fm.height() - 14);
  if (plot.width() < 20 || plot.height() < 20) return;
  const int barHeight = extended && highestBar > 0 ? plot.height() / 5 : 0;
  const QRect lineArea = plot.adjusted(0, 0, 0, -barHeight);

  auto x = [&](double day) {
    return plot.left() + (day - firstDay) / (lastDay - firstDay) * plot.width();
  };
  auto y = [&](double value) {
    return lineArea.bottom() - (value - low) / (high - low) * lineArea.height();
  };

  QFont titleFont = p.font();
  titleFont.setBold(true);
  p.setFont(titleFont);
  p.setPen(Qt::black);
  p.drawText(QRect(left, 4, plot.width(), fm.height() + 2), Qt::AlignLeft | Qt::AlignVCenter,
             title_);
  p.setFont(font());

  // Legend.
  int legendX = left;
  const int legendY = 8 + fm.height() + fm.height() / 2;
  for (const Line& line : lines) {
    p.setPen(QPen(line.color, 2));
    p.drawLine(legendX, legendY, legendX + 18, legendY);
    p.setPen(Qt::black);
    p.drawText(legendX + 22, legendY + fm.ascent() / 2 - 1, line.label);
    legendX += 22 + fm.horizontalAdvance(line.label) + 16;
  }
  if (barHeight > 0) {
    p.fillRect(legendX, legendY - 5, 18, 10, kBarColor);
    p.setPen(Qt::black);
    p.drawText(legendX + 22, legendY + fm.ascent() / 2 - 1, QStringLiteral("Wartość 5"));
  }

  // Grid with value labels.
  const double step = NiceStep(high - low, 5);
  p.setPen(QColor(0xe4, 0xe4, 0xe4));
  for (double v = std::ceil(low / step) * step; v <= high; v += step) {
    const double yy = y(v);
    p.setPen(QColor(0xe4, 0xe4, 0xe4));
    p.drawLine(QPointF(plot.left(), yy), QPointF(plot.right(), yy));
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawText(QRectF(0, yy - fm.height() / 2.0, left - 6, fm.height()),
               Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'f', step < 1 ? 2 : 0));
  }
  // Date labels: first, middle and last day.
  p.setPen(QColor(0x40, 0x40, 0x40));
  const std::size_t middle = series_.days.size() / 2;
  for (std::size_t i : {std::size_t(0), middle, series_.days.size() - 1}) {
    const uint16_t day = series_.days[i].dayNumber;
    const QString text = DateText(day);
    const double center = x(day);
    const double w = fm.horizontalAdvance(text);
    const double at = std::clamp(center - w / 2, double(plot.left()), plot.right() - w);
    p.drawText(QPointF(at, plot.bottom() + fm.ascent() + 6), text);
  }
  p.setPen(QColor(0x80, 0x80, 0x80));
  p.drawRect(plot);

  // Value 5 as bars along the bottom; bars and lines stay inside the frame.
  p.setClipRect(plot.adjusted(1, 1, 0, 0));
  // Each series is first reduced to its pixel columns, so that a repaint
  // costs the same for sixty days as for forty years of them.
  const int columns = plot.width() + 1;
  if (barHeight > 0) {
    const std::vector<uint32_t> bars = ColumnMaxima(series_.days, 4, firstDay, lastDay, columns);
    const double barWidth =
        std::clamp(plot.width() / double(series_.days.size()) * 0.8, 1.0, double(plot.width()));
    for (int c = 0; c < columns; ++c) {
      if (bars[c] == 0) continue;
      const double h = double(bars[c]) / highestBar * (barHeight - 4);
      p.fillRect(QRectF(plot.left() + c - barWidth / 2, plot.bottom() - h, barWidth, h), kBarColor);
    }
  }

  // The lines, the quote last so that it lies on top. Where the days lie
  // closer than a pixel, each column is one upright bar of the line's width
  // from its lowest to its highest value, stretched to the value the line
  // left the column before at; where columns with days lie apart, they are
  // joined by antialiased strokes. A path of thousands of full-height
  // zigzags (a damaged file) would cost the painter seconds to fill.
  paintedPoints_ = 0;
  std::vector<QLineF> strokes;
  std::vector<QRectF> bars;
  for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
    strokes.clear();
    bars.clear();
    const double w = it->width;
    bool first = true;
    int previousColumn = 0;
    double previousLast = 0;
    const std::vector<ColumnValues> reduced =
        ReduceToColumns(series_.days, it->value, firstDay, lastDay, columns);
    for (const ColumnValues& c : reduced) {
      const double xx = plot.left() + c.column;
      const bool adjacent = !first && c.column == previousColumn + 1;
      double spanLow = c.low, spanHigh = c.high;
      if (adjacent) {
        spanLow = std::min(spanLow, previousLast);
        spanHigh = std::max(spanHigh, previousLast);
      } else if (!first) {
        strokes.emplace_back(QPointF(plot.left() + previousColumn, y(previousLast)),
                             QPointF(xx, y(c.first)));
        paintedPoints_ += 2;
      }
      if (adjacent || spanLow != spanHigh || reduced.size() == 1) {
        const double upper = y(spanHigh), lower = y(spanLow);
        bars.emplace_back(xx - w / 2, upper - w / 2, w, lower - upper + w);
        paintedPoints_ += 2;
      }
      previousColumn = c.column;
      previousLast = c.last;
      first = false;
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(it->color);
    p.drawRects(bars.data(), static_cast<int>(bars.size()));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(it->color, w, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawLines(strokes.data(), static_cast<int>(strokes.size()));
  }
}

}  // namespace kestrova::kestro
