#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kestrova::app {

bool LoadPolishTranslations() {
  QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
  // Lives as long as the application: a translator is used, not copied.
  static QTranslator* translator = new QTranslator(QCoreApplication::instance());
  if (!translator->load(QLocale(QLocale::Polish), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    return false;
  }
  return QCoreApplication::installTranslator(translator);
}

}  // namespace kestrova::app
