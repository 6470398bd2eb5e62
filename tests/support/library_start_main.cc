// The main of the test programs whose tests open databases or make requests:
// the libraries' start-ups come first, as in every program of the product,
// and live until the last test has ended.
#include <gtest/gtest.h>

#include "db/sqlite_engine.h"
#include "net/curl_library.h"

int main(int argc, char** argv) {
  const kestrova::net::CurlLibrary curl;
  const kestrova::db::SqliteEngine engine;
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
