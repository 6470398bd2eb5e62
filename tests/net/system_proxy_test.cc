// ProxySystemu over the current user's Internet Settings.
#include "net/system_proxy.h"

#include <gtest/gtest.h>

#include "platform/facilities.h"
#include "support/fakes/memory_registry.h"

namespace kestrova::net {
namespace {

using platform::RegistryValue;
using platform::RootKey;

constexpr char kKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// ProxySystemu takes no arguments, so the fixture reaches it through scoped_, which installs
// registry_ as the registry facility for the length of a test.
class ProxySystemuTest : public ::testing::Test {
 protected:
  // Declared before scoped_, which holds its address: members are destroyed in reverse order, so
  // the registry outlives the facilities that point to it.
  platform::MemoryRegistry registry_;
  platform::ScopedFacilities scoped_{platform::Facilities{.registry = &registry_}};

  void Enable(uint32_t flag) {
    registry_.WriteValue(RootKey::CurrentUser, kKey, "ProxyEnable", RegistryValue::Dword(flag));
  }
};

TEST_F(ProxySystemuTest, EnabledProxyTexts) {
  struct Case {
    const char* server;
    SystemProxy expected;
  } cases[] = {
      {"http://proxy.firma.pl:3128", {true, "proxy.firma.pl", 3128}},
      {"http://proxy.firma.pl:8080", {true, "proxy.firma.pl", 8080}},
      {"proxy.firma.pl", {true, "proxy.firma.pl", 8080}},
      {"", {true, "", 0}},
  };
  Enable(1);
  for (const auto& c : cases) {
    registry_.Set(RootKey::CurrentUser, kKey, "ProxyServer", c.server);
    EXPECT_EQ(ProxySystemu(), c.expected) << c.server;
  }
}

TEST_F(ProxySystemuTest, DisabledProxyGivesNothing) {
  Enable(0);
  registry_.Set(RootKey::CurrentUser, kKey, "ProxyServer", "proxy:3128");
  EXPECT_EQ(ProxySystemu(), SystemProxy{});
}

TEST_F(ProxySystemuTest, MissingProxyEnableReadsAsDisabled) {
  registry_.Set(RootKey::CurrentUser, kKey, "ProxyServer", "proxy:3128");
  EXPECT_EQ(ProxySystemu(), SystemProxy{});
}

TEST_F(ProxySystemuTest, MissingKeyIsCreated) {
  // The read itself has to create the key as a side effect, so it must come before the KeyExists
  // check.
  EXPECT_EQ(ProxySystemu(), SystemProxy{});
  EXPECT_TRUE(registry_.KeyExists(RootKey::CurrentUser, kKey));
}

TEST_F(ProxySystemuTest, EnabledWithoutServerValueGivesEmptyHost) {
  Enable(1);
  EXPECT_EQ(ProxySystemu(), (SystemProxy{true, "", 0}));
}

TEST_F(ProxySystemuTest, UnusableHiveReadsAsDisabled) {
  Enable(1);
  registry_.Set(RootKey::CurrentUser, kKey, "ProxyServer", "proxy:3128");
  // Broken only after both values are written: with a working hive they would give an enabled
  // proxy, so the empty result can come only from the failure.
  registry_.SetBroken(RootKey::CurrentUser, true);
  EXPECT_EQ(ProxySystemu(), SystemProxy{});
}

}  // namespace
}  // namespace kestrova::net
