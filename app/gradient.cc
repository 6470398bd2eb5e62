#include "app/gradient.h"

#include <QPainter>

namespace kestrova::app {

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
