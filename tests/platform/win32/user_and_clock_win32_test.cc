// The person and the clock on Windows: with KESTROVA_ASSUME set nobody is
// asked and every question gets its answer, as on every host; the tick
// count moves on while the program sleeps.
#include <gtest/gtest.h>
#include <windows.h>

#include <memory>

#include "platform/real_facilities.h"
#include "platform/system_clock.h"
#include "platform/user_interaction.h"

namespace kestrova::platform {
namespace {

TEST(Win32UserInteraction, KestrovaAssumeAnswersTheBoxes) {
  struct Case {
    const wchar_t* value;
    int answer;
  };
  for (const Case& c :
       {Case{L"yes", 1}, Case{L"no", 0}, Case{L"YES", -1}, Case{L"", -1}, Case{nullptr, -1}}) {
    SetEnvironmentVariableW(L"KESTROVA_ASSUME", c.value);
    EXPECT_EQ(AssumedAnswerFromEnvironment(), c.answer) << (c.value ? "set" : "unset");
    if (c.answer < 0) continue;
    std::unique_ptr<UserInteraction> user = MakeHostUserInteraction();
    ASSERT_NE(dynamic_cast<AssumedAnswers*>(user.get()), nullptr);
    EXPECT_EQ(user->AskYesNo("Kestrova", "Usunąć?", "Tak", "Nie"), c.answer == 1);
    user->ShowMessage(MessageKind::Information, "Kestrova", "gotowe");  // no box: no wait
  }
  SetEnvironmentVariableW(L"KESTROVA_ASSUME", nullptr);
}

TEST(Win32Clock, TheTickCountMovesOnWhileTheProgramSleeps) {
  std::unique_ptr<SystemClock> clock = MakeHostClock();
  const uint32_t before = clock->TickCount();
  clock->Sleep(100);
  // Wine updates its tick count in steps: only that it moves is certain.
  EXPECT_NE(clock->TickCount(), before);
  clock->Beep();
}

}  // namespace
}  // namespace kestrova::platform
