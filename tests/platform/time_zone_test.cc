// Settling the local time zone keeps the zone the program had and a zone
// the caller named.
#include "platform/time_zone.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>
#include <vector>

namespace kestrova::platform {
namespace {

// Local times of instants in winter and summer, in the zone now in force.
std::vector<std::string> LocalTimes() {
  std::vector<std::string> shown;
  for (time_t t : {time_t{0}, time_t{1719835200}, time_t{1735732800}}) {
    struct tm local {};
    ::tzset();
    localtime_r(&t, &local);
    char text[64];
    strftime(text, sizeof text, "%F %T %z %Z", &local);
    shown.emplace_back(text);
  }
  return shown;
}

class TimeZoneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* tz = ::getenv("TZ")) saved_ = tz;
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  std::optional<std::string> saved_;
};

TEST_F(TimeZoneTest, TheHostsZoneStaysTheSame) {
  ::unsetenv("TZ");
  const std::vector<std::string> before = LocalTimes();
  SettleLocalTimeZone();
  ASSERT_NE(::getenv("TZ"), nullptr);
  EXPECT_EQ(LocalTimes(), before);
}

TEST_F(TimeZoneTest, AZoneTheCallerNamedIsKept) {
  ::setenv("TZ", "Europe/Warsaw", 1);
  const std::vector<std::string> before = LocalTimes();
  SettleLocalTimeZone();
  EXPECT_STREQ(::getenv("TZ"), "Europe/Warsaw");
  EXPECT_EQ(LocalTimes(), before);
}

}  // namespace
}  // namespace kestrova::platform
