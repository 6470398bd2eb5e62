// The viewer's tests run offscreen inside one application object that
// lives for the whole run and ends before the program's static objects,
// after the libraries' start-ups, as in the viewer's own main.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>

#include "db/sqlite_engine.h"
#include "net/curl_library.h"

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const kestrova::net::CurlLibrary curl;
  const kestrova::db::SqliteEngine engine;
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
