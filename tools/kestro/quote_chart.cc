/*
 * Draws one instrument's chart as a Qt widget. SetSeries and Clear only store the title, the
 * series and the replacement text and ask for a repaint. The geometry is worked out anew in
 * paintEvent, which gives LayOutChart those values, the widget's size and a measure of its font,
 * and gets a ChartDrawing back. paintEvent then draws that result from the background up to the
 * lines, so that later parts lie over earlier ones.
 */
#include "tools/kestro/quote_chart.h"

#include <QPainter>
#include <string>

#include "tools/kestro/chart_geometry.h"
#include "tools/kestro/viewer_content.h"

namespace kestrova::kestro {
namespace {

QColor Q(ChartColor c) { return QColor(c.red, c.green, c.blue); }
QString Q(const std::string& text) { return QString::fromStdString(text); }
QRect Q(const PixelRect& r) { return QRect(r.left, r.top, r.width, r.height); }
QRectF Q(const ChartArea& a) { return QRectF(a.x, a.y, a.width, a.height); }
QPointF Q(const ChartPoint& p) { return QPointF(p.x, p.y); }

// The chart's measures of the widget's font.
class QtTextMeasure : public ChartTextMeasure {
 public:
  // The metrics are held by reference, so they must outlive this object; paintEvent keeps them in
  // a local across the LayOutChart call.
  explicit QtTextMeasure(const QFontMetrics& fm) : fm_(fm) {}
  int Height() const override { return fm_.height(); }
  int Ascent() const override { return fm_.ascent(); }
  int Width(const std::string& text) const override { return fm_.horizontalAdvance(Q(text)); }

 private:
  const QFontMetrics& fm_;
};

}  // namespace

QuoteChart::QuoteChart(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("wykres"));
  setMinimumSize(320, 200);
  setAutoFillBackground(true);
  emptyText_ = QString::fromUtf8(kChooseInstrumentText);
}

void QuoteChart::SetSeries(const QString& title, const QuoteSeries& series) {
  title_ = title;
  series_ = series;
  // A series without days is stored too; only the text tells the user that the instrument has no
  // quotes.
  emptyText_ = series_.days.empty() ? QString::fromUtf8(kNoQuotesText) : QString();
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
    // Dividing by a double keeps the fraction: a stored 1234500 becomes 123.45.
    points.emplace_back(day.dayNumber, day.values[0] / 10000.0);
  }
  return points;
}

void QuoteChart::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), Qt::white);
  // Taken before the bold font is set, so the layout measures the plain font that the labels are
  // drawn with.
  const QFontMetrics fm = p.fontMetrics();
  const ChartDrawing d = LayOutChart(title_.toStdString(), series_, emptyText_.toStdString(),
                                     width(), height(), QtTextMeasure(fm));

  if (d.empty) {
    p.setPen(Q(kChartEmptyTextColor));
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, emptyText_);
    return;
  }
  if (d.tooSmall) return;

  QFont titleFont = p.font();
  titleFont.setBold(true);
  p.setFont(titleFont);
  p.setPen(Qt::black);
  p.drawText(Q(d.titleArea), Qt::AlignLeft | Qt::AlignVCenter, title_);
  p.setFont(font());

  // Legend.
  for (const LegendEntry& entry : d.legend) {
    if (entry.box) {
      // entry.y is the middle of the sample: with y = 20 the box covers 15 to 25. It is 18 wide,
      // like the line sample below.
      p.fillRect(entry.x, entry.y - 5, 18, 10, Q(entry.color));
    } else {
      p.setPen(QPen(Q(entry.color), 2));
      p.drawLine(entry.x, entry.y, entry.x + 18, entry.y);
    }
    p.setPen(Qt::black);
    p.drawText(entry.textX, entry.textY, Q(entry.label));
  }

  // Grid with value labels.
  for (const GridLine& line : d.grid) {
    p.setPen(Q(kChartGridColor));
    p.drawLine(QPointF(d.plot.left, line.y), QPointF(d.plot.Right(), line.y));
    p.setPen(Q(kChartLabelColor));
    p.drawText(Q(line.labelArea), Qt::AlignRight | Qt::AlignVCenter, Q(line.label));
  }
  // Date labels.
  p.setPen(Q(kChartLabelColor));
  for (const DateLabel& date : d.dates) p.drawText(Q(date.at), Q(date.text));
  p.setPen(Q(kChartFrameColor));
  p.drawRect(Q(d.plot));

  // Set after the title, labels and frame, so that only the bars and lines are cut to the clip
  // area.
  p.setClipRect(Q(d.clip));
  for (const ChartArea& bar : d.valueBars) p.fillRect(Q(bar), Q(kChartBarColor));

  paintedPoints_ = d.points;
  std::vector<QLineF> strokes;
  std::vector<QRectF> bars;
  for (const ChartLine& line : d.lines) {
    strokes.clear();
    bars.clear();
    for (const ChartSegment& s : line.strokes) strokes.emplace_back(Q(s.from), Q(s.to));
    for (const ChartArea& a : line.bars) bars.push_back(Q(a));
    // Bars are filled without smoothing to keep their edges sharp, and without a pen, whose
    // outline would widen them. Smoothing comes back for the strokes.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Q(line.color));
    p.drawRects(bars.data(), static_cast<int>(bars.size()));
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Q(line.color), line.width, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    p.drawLines(strokes.data(), static_cast<int>(strokes.size()));
  }
}

}  // namespace kestrova::kestro
