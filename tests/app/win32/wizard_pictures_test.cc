// The Windows wizard carries its pictures as PNG files (app/win32/pictures/)
// because the Qt view draws them in code and Qt is not built for Windows:
// the files must stay exactly what the Qt view draws. When the drawing
// changes, KESTROVA_WRITE_PICTURES=1 writes the files anew from it.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <string>

#include "app/pictures.h"
#include "app/qt_test_application.h"

namespace kestrova::app {
namespace {

QImage Strip() {
  QImage strip(16 * kImageListSize, 16, QImage::Format_ARGB32);
  strip.fill(Qt::transparent);
  QPainter painter(&strip);
  for (int i = 0; i < kImageListSize; ++i) painter.drawPixmap(i * 16, 0, ImageListPicture(i));
  return strip;
}

TEST(WizardPicturesTest, TheWindowsFilesAreWhatTheQtViewDraws) {
  testing_support::TestApplication();
  const std::string dir = std::string(KESTROVA_SOURCE_DIR) + "/app/win32/pictures/";
  const std::pair<const char*, QImage> pictures[] = {
      {"side.png", SidePicture().toImage()},
      {"header.png", HeaderPicture().toImage()},
      {"folder.png", FolderPicture().toImage()},
      {"new_icon.png", NewIconPicture().toImage()},
      {"image_list.png", Strip()},
  };
  const bool write = std::getenv("KESTROVA_WRITE_PICTURES") != nullptr;
  for (const auto& [name, drawn] : pictures) {
    SCOPED_TRACE(name);
    const QString path = QString::fromStdString(dir + name);
    if (write) {
      ASSERT_TRUE(drawn.save(path));
    }
    QImage stored(path);
    ASSERT_FALSE(stored.isNull());
    EXPECT_EQ(stored.convertToFormat(QImage::Format_ARGB32),
              drawn.convertToFormat(QImage::Format_ARGB32));
  }
}

}  // namespace
}  // namespace kestrova::app
