/*
 * Checks that each Ticks call reads the installed clock anew, with values above 2147483647 that a
 * signed 32-bit result could not hold.
 */
#include "base/ticks.h"

#include <gtest/gtest.h>

#include "platform/facilities.h"
#include "support/fakes/fake_clock.h"

namespace kestrova::base {
namespace {

TEST(TicksTest, ReadsTheClockOfTheFacilitiesInUse) {
  platform::FakeClock clock;
  clock.ticks = 4000000000u;
  platform::ScopedFacilities scope({.clock = &clock});
  EXPECT_EQ(Ticks(), 4000000000u);
  clock.Sleep(500);
  EXPECT_EQ(Ticks(), 4000000500u);
}

}  // namespace
}  // namespace kestrova::base
