/*
 * Checks the conversion of a written backslash and n into a carriage return, and the yes/no
 * question as the user interaction in use receives it.
 */
#include "base/messages.h"

#include <gtest/gtest.h>

#include "platform/facilities.h"
#include "platform/user_interaction.h"
#include "support/fakes/recording_user_interaction.h"

namespace kestrova::base {
namespace {

TEST(ExpandLineBreaksTest, BackslashNBecomesCarriageReturn) {
  EXPECT_EQ(ExpandLineBreaks("Nie zaakceptowałe(a)ś umowy licencyjnej,\\ninstalacja nie może być "
                             "kontynuowana..."),
            "Nie zaakceptowałe(a)ś umowy licencyjnej,\rinstalacja nie może być kontynuowana...");
  EXPECT_EQ(ExpandLineBreaks("a\\n\\nb"), "a\r\rb");
  EXPECT_EQ(ExpandLineBreaks("a\rb"), "a\rb");      // already broken: unchanged
  EXPECT_EQ(ExpandLineBreaks("ends\\"), "ends\\");  // a lone backslash stays
  // The input is two backslashes and an n. Only the second backslash pairs with the n, so the
  // first stays in front of the carriage return.
  EXPECT_EQ(ExpandLineBreaks("\\\\n"), "\\\r");
}

TEST(AskYesNoTest, AsksWithTakAndNieAndReturnsTheAnswer) {
  for (bool answer : {true, false}) {
    platform::RecordingUserInteraction user;
    user.answer = answer;
    // Each pass installs a fresh recorder, so exactly one shown entry is expected for either
    // answer.
    platform::ScopedFacilities scope({.user = &user});
    EXPECT_EQ(AskYesNo("Kestrova PRO", "Odinstalować program Kestrova PRO?"), answer);
    ASSERT_EQ(user.shown.size(), 1u);
    EXPECT_EQ(user.shown[0].what, "question");
    EXPECT_EQ(user.shown[0].caption, "Kestrova PRO");
    EXPECT_EQ(user.shown[0].text, "Odinstalować program Kestrova PRO?");
    EXPECT_EQ(user.shown[0].yes, "Tak");
    EXPECT_EQ(user.shown[0].no, "Nie");
  }
}

}  // namespace
}  // namespace kestrova::base
