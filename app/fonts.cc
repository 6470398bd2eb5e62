#include "app/fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace kestrova::app {

namespace {

// Only the regular face: the bold file of fonts-wine draws its letters at
// the regular weight, while a family without a bold face is emboldened by
// the font engine, which gives the bold labels their weight.
const char* const kTahomaFiles[] = {
    "/usr/share/wine/fonts/tahoma.ttf",
};

}  // namespace

bool LoadFonts() {
  for (const char* file : kTahomaFiles) QFontDatabase::addApplicationFont(QString::fromUtf8(file));
  return QFontDatabase::hasFamily(QStringLiteral("Tahoma"));
}

QFont Tahoma(int pixels, bool bold, bool italic) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

QFont Verdana(int pixels, bool bold) {
  QFont font;
  font.setFamilies({QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans")});
  font.setPixelSize(pixels);
  font.setBold(bold);
  return font;
}

}  // namespace kestrova::app
