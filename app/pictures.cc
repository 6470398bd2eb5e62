/*
 * Paints each picture with QPainter into a new pixmap at fixed pixel coordinates, so no image
 * files are needed. ImageListPicture picks one of the small drawing helpers by index, and
 * ImageList calls it for the whole range, which keeps a position in the list equal to its icon
 * index. The larger pictures stand alone and share only the Tahoma fonts. A Qt GUI application
 * must exist before any of them is called, as QPixmap requires.
 */
#include "app/pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/fonts.h"

namespace kestrova::app {

namespace {

constexpr int kIcon = 16;

void DrawBox(QPainter& p) {
  p.setPen(QPen(QColor(40, 60, 110), 1));
  // The half-pixel corner of the rectangle lets the one-pixel outline fill whole pixels, which
  // keeps its straight edges sharp under antialiasing.
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(1.5, 1.5, 12, 12), 2, 2);
}

void DrawTick(QPainter& p) {
  QPainterPath tick;
  tick.moveTo(4, 8);
  tick.lineTo(7, 11);
  tick.lineTo(12.5, 4);
  p.setPen(QPen(QColor(20, 150, 40), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // DrawBox leaves a white brush behind, and drawPath would fill the open tick with it.
  p.setBrush(Qt::NoBrush);
  p.drawPath(tick);
}

void DrawFailed(QPainter& p) {
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(200, 30, 30));
  p.drawEllipse(QRectF(1, 1, 14, 14));
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(5, 5), QPointF(11, 11));
  p.drawLine(QPointF(11, 5), QPointF(5, 11));
}

// Frame FRAME (0 .. 22) of the busy animation: eight dots round a circle,
// the bright one moving on by a twenty-third of a turn per frame.
void DrawBusy(QPainter& p, int frame) {
  // Twenty-three steps make a full turn, so frame 22 leads on to frame 0 without a jump.
  const double head = frame * 2 * M_PI / 23.0;
  for (int dot = 0; dot < 8; ++dot) {
    // Each further dot trails the bright one by an eighth of a turn. In frame 0 dot 0 stands at
    // (13.2, 8).
    const double angle = head - dot * 2 * M_PI / 8.0;
    const double x = 8 + 5.2 * std::cos(angle);
    const double y = 8 + 5.2 * std::sin(angle);
    const int shade = 255 - dot * 26;
    p.setPen(Qt::NoPen);
    // Dots fade and shrink along the tail: dot 0 has blue 255 and radius 2.0, dot 6 blue 99, and
    // dot 7 would get 73 but is held at 90, with radius 0.95.
    p.setBrush(QColor(30, 90, std::max(90, shade)));
    const double r = 2.0 - dot * 0.15;
    p.drawEllipse(QPointF(x, y), r, r);
  }
}

}  // namespace

QPixmap ImageListPicture(int index) {
  QPixmap pixmap(kIcon, kIcon);
  // A new pixmap has undefined content; an index outside the list leaves it fully transparent.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  if (index == 0) {
    DrawBox(p);
  } else if (index == 1) {
    DrawBox(p);
    DrawTick(p);
  } else if (index == 2) {
    DrawFailed(p);
  } else if (index >= 3 && index < kImageListSize) {
    // Icon 3 is frame 0 and icon 25 is frame 22.
    DrawBusy(p, index - 3);
  }
  return pixmap;
}

QList<QIcon> ImageList() {
  QList<QIcon> icons;
  for (int i = 0; i < kImageListSize; ++i) icons.append(QIcon(ImageListPicture(i)));
  return icons;
}

QPixmap SidePicture() {
  QPixmap pixmap(81, 258);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, 258);
  sky.setColorAt(0, QColor(10, 30, 90));
  sky.setColorAt(1, QColor(40, 110, 200));
  p.fillRect(pixmap.rect(), sky);
  // A rising line of quotes over bars, the product's subject.
  const int bars[] = {30, 46, 38, 60, 55, 78, 92, 86, 110, 128};
  for (int i = 0; i < 10; ++i) {
    const int h = bars[i];
    // Bars stand on y = 250, five pixels wide with gaps of two; the last one starts at x = 69 and
    // ends inside the 81-pixel width.
    p.fillRect(QRect(6 + i * 7, 250 - h, 5, h), QColor(120, 190, 255, 150));
  }
  QPainterPath line;
  line.moveTo(4, 200);
  const double ys[] = {196, 184, 190, 168, 172, 150, 136, 142, 118, 100, 92};
  for (int i = 0; i < 11; ++i) line.lineTo(4 + i * 7.3, ys[i]);
  p.setPen(QPen(QColor(255, 210, 60), 2));
  p.drawPath(line);
  p.setPen(QColor(255, 255, 255));
  p.setFont(Tahoma(15, true));
  // The name is written upwards in a turned coordinate system; without the restore the border
  // below would be turned as well.
  p.save();
  p.translate(52, 112);
  p.rotate(-90);
  p.drawText(QPoint(0, 0), QStringLiteral("Kestrova PRO"));
  p.restore();
  p.setPen(QPen(QColor(255, 255, 255, 90), 1));
  p.setBrush(Qt::NoBrush);
  // A one-pixel outline reaches one pixel beyond its rectangle on the right and bottom, so the
  // rectangle is made 80 × 257 to keep those edges in the picture.
  p.drawRect(pixmap.rect().adjusted(0, 0, -1, -1));
  return pixmap;
}

QPixmap HeaderPicture() {
  QPixmap pixmap(506, 67);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient band(0, 0, 506, 0);
  band.setColorAt(0, QColor(8, 24, 80));
  band.setColorAt(1, QColor(30, 90, 180));
  p.fillRect(pixmap.rect(), band);
  p.setPen(Qt::white);
  p.setFont(Tahoma(28, true));
  p.drawText(QRect(16, 4, 380, 40), Qt::AlignLeft | Qt::AlignVCenter,
             QStringLiteral("Kestrova PRO"));
  p.setFont(Tahoma(12));
  p.setPen(QColor(200, 220, 255));
  p.drawText(QRect(18, 42, 420, 20), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromUtf8("Notowania funduszy inwestycyjnych i portfele"));
  // A small rising chart at the right edge.
  QPainterPath line;
  const double ys[] = {50, 44, 47, 36, 39, 28, 22, 25, 14};
  line.moveTo(400, ys[0]);
  for (int i = 1; i < 9; ++i) line.lineTo(400 + i * 11.5, ys[i]);
  p.setPen(QPen(QColor(255, 210, 60), 2.5));
  p.drawPath(line);
  return pixmap;
}

QPixmap FolderPicture() {
  QPixmap pixmap(18, 18);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(150, 110, 20), 1));
  p.setBrush(QColor(240, 200, 80));
  p.drawRect(QRectF(1.5, 3.5, 7, 3));
  // Drawn after the tab, so that the folder's body covers the tab's lower edge.
  p.drawRect(QRectF(1.5, 5.5, 15, 10));
  return pixmap;
}

QPixmap NewIconPicture() {
  QPixmap pixmap(124, 116);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  // The gradient runs in pixmap coordinates from y = 0 to 100, so the square, from y = 6 to 86,
  // shows neither end colour in full.
  QLinearGradient face(0, 0, 0, 100);
  face.setColorAt(0, QColor(255, 220, 90));
  face.setColorAt(1, QColor(220, 140, 20));
  p.setPen(QPen(QColor(120, 70, 0), 2));
  p.setBrush(face);
  p.drawRoundedRect(QRectF(22, 6, 80, 80), 16, 16);
  p.setPen(QColor(60, 30, 0));
  p.setFont(Tahoma(52, true));
  p.drawText(QRectF(22, 6, 80, 80), Qt::AlignCenter, QStringLiteral("K"));
  p.setPen(Qt::white);
  p.setFont(Tahoma(12, true));
  p.drawText(QRectF(0, 92, 124, 20), Qt::AlignCenter, QStringLiteral("Kestrova PRO"));
  return pixmap;
}

}  // namespace kestrova::app
