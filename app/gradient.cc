#include "app/gradient.h"

#include <QPainter>
#include <cfenv>
#include <cmath>

namespace kestrova::app {

namespace {

// Rounds to the nearest integer, halves to the even neighbour (banker's
// rounding, the default rounding mode of the floating-point unit).
int RoundHalfEven(double x) {
  const int saved = std::fegetround();
  std::fesetround(FE_TONEAREST);
  const int result = static_cast<int>(std::nearbyint(x));
  std::fesetround(saved);
  return result;
}

}  // namespace

GradientBand BandOf(int i, int height) {
  GradientBand band;
  band.top = RoundHalfEven(static_cast<double>(i) * height / kGradientBands);
  band.bottom = RoundHalfEven(static_cast<double>(i + 1) * height / kGradientBands);
  band.blue = RoundHalfEven(static_cast<double>(i) / kGradientBands * 205 + 50);
  return band;
}

void PaintGradient(QPainter& painter, int width, int height) {
  painter.save();
  painter.setPen(Qt::NoPen);
  for (int i = 0; i < kGradientBands; ++i) {
    GradientBand band = BandOf(i, height);
    if (band.bottom <= band.top) continue;
    painter.fillRect(0, band.top, width, band.bottom - band.top, QColor(0, 0, band.blue));
  }
  painter.restore();
}

}  // namespace kestrova::app
