// The chart of one instrument: its quotes as a line over time; for an
// extended group also values 1, 2 and 3 as thin lines on the same scale and
// value 5 as bars along the bottom.
#pragma once

#include <QPointF>
#include <QString>
#include <QWidget>
#include <vector>

#include "tools/kestro/quote_store.h"

namespace kestrova::kestro {

class QuoteChart : public QWidget {
  Q_OBJECT

 public:
  explicit QuoteChart(QWidget* parent = nullptr);

  /// Shows SERIES under TITLE.
  void SetSeries(const QString& title, const QuoteSeries& series);
  /// Shows no instrument, with TEXT in the middle.
  void Clear(const QString& text);

  /// The points of the quote line: x the day number, y the quote (the
  /// stored value / 10000), in date order.
  std::vector<QPointF> QuotePoints() const;
  const QuoteSeries& Series() const { return series_; }
  const QString& Title() const { return title_; }
  /// The text shown instead of a chart; empty while one is shown.
  const QString& EmptyText() const { return emptyText_; }

  QSize sizeHint() const override { return {640, 360}; }
  /// The points the last repaint drew for all its lines together: at most
  /// four per pixel column and line, however long the series.
  int PaintedPoints() const { return paintedPoints_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  QString emptyText_;
  QuoteSeries series_;
  int paintedPoints_ = 0;
};

}  // namespace kestrova::kestro
