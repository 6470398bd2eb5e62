#include "db/database_key.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "install/installation_settings.h"
#include "platform/facilities.h"
#include "platform/system_clock.h"
#include "support/fakes/fake_clock.h"
#include "support/test_environment.h"

namespace kestrova::db {
namespace {

TEST(DatabaseKeyTest, MD5HexGivesUpperCaseDigitsInBothForms) {
  platform::FakeClock clock;
  platform::Facilities fakes;
  fakes.clock = &clock;
  platform::ScopedFacilities scoped(fakes);
  const struct {
    std::string bytes;
    const char* digest;
  } cases[] = {
      {"", "D41D8CD98F00B204E9800998ECF8427E"},
      {"abc", "900150983CD24FB0D6963F7D28E17F72"},
      {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
      {std::string("\x00\xFF", 2), "D07D34EFAC6328007AD67C7E0A985E00"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MD5Hex(c.bytes), c.digest);
    EXPECT_EQ(downloader::MD5Hex(c.bytes), c.digest);
  }
  EXPECT_EQ(clock.beeps, 0);
}

TEST(DatabaseKeyTest, TheKeyIsTheDigestOfThePassPhrase) {
  // The installed application opens an encrypted settings.db with the key of
  // the default pass phrase, so both the phrase and its digest are fixed.
  const char* variable = "KESTROVA_DB_PASSPHRASE";
  const char* set = std::getenv(variable);
  const std::string saved = set ? set : "";
  testing_support::UnsetEnvironment(variable);
  const auto defaults = install::InstallationSettings::Load("/nonexistent/instalator.conf");
  if (set) testing_support::SetEnvironment(variable, saved);
  EXPECT_EQ(defaults.hasloBazy, "Tq8!Lm3@Xw7#Rb2*Kf9^Zp4&Hn6%Vd1");
  EXPECT_EQ(KeyFromPassPhrase(defaults.hasloBazy), "836BA266CC6CDC77FDC466D6C1E1175E");
  EXPECT_EQ(KluczBazy(defaults), KeyFromPassPhrase(defaults.hasloBazy));
  install::InstallationSettings own = defaults;
  own.hasloBazy = "inne hasło";
  EXPECT_EQ(KluczBazy(own), KeyFromPassPhrase("inne hasło"));
  // A pass phrase with Polish letters is digested as Windows-1250 text.
  EXPECT_EQ(KeyFromPassPhrase("zażółć"), MD5Hex("za\xBF\xF3\xB3\xE6"));
  EXPECT_NE(KluczBazy(own), KluczBazy(defaults));
}

}  // namespace
}  // namespace kestrova::db
