/*
 * Checks the host's clock and window system through their factories: the tick count must advance
 * by at least the time slept, a beep must write the bell character to stderr, and without a
 * display no window may be found.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/emulated/host_clock.h"
#include "platform/emulated/windows.h"
#include "platform/real_facilities.h"

namespace kestrova::platform {
namespace {

TEST(HostClockTest, TicksAdvanceAcrossASleepAndBeepRingsTheBell) {
  auto clock = MakeHostClock();
  ASSERT_NE(clock, nullptr);
  uint32_t before = clock->TickCount();
  clock->Sleep(20);
  // Unsigned difference: right across the 49.7-day wrap as well.
  EXPECT_GE(static_cast<uint32_t>(clock->TickCount() - before), 20u);

  ::testing::internal::CaptureStderr();
  clock->Beep();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "\a");
}

TEST(HostWindowsTest, WithoutADisplayNoWindowExists) {
  const char* display = getenv("DISPLAY");
  // Copied before unsetenv, which may invalidate the text that getenv points to.
  std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  auto windows = MakeHostWindowSystem();
  // Put back before the first assertion, so a failure cannot leave the variable unset for later
  // tests. The lookups below therefore run with it restored and rely on what the object found when
  // it was made.
  if (display) setenv("DISPLAY", saved.c_str(), 1);
  ASSERT_NE(windows, nullptr);
  for (const char* cls : {"TKESTROGL", "TAktualizator", "TAktualizatorKV", "TkVUpd_SVC"}) {
    EXPECT_FALSE(windows->FindWindowByClass(cls).has_value()) << cls;
  }
  EXPECT_FALSE(windows->IsWindow(1));
  EXPECT_EQ(windows->WindowProcessId(1), 0u);
}

}  // namespace
}  // namespace kestrova::platform
