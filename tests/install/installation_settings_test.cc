#include "install/installation_settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/test_environment.h"

namespace kestrova::install {
namespace {

using testing_support::SetEnvironment;
using testing_support::UnsetEnvironment;

TEST(InstallationSettingsTest, FileOverDefaultsAndEnvironmentOverFile) {
  auto file = std::filesystem::temp_directory_path() / "kv-instalator.conf";
  std::ofstream(file) << "# demo\nDataServerHost = 10.0.0.1:9000\nProductSite=http://p/\n"
                         "HasloBazy=sekret\n";
  UnsetEnvironment("KESTROVA_DATA_SERVER");
  UnsetEnvironment("KESTROVA_DB_PASSPHRASE");
  auto s = InstallationSettings::Load(file.string());
  EXPECT_EQ(s.dataServerHost, "10.0.0.1:9000");
  EXPECT_EQ(s.productSite, "http://p/");
  EXPECT_EQ(s.hasloBazy, "sekret");
  EXPECT_EQ(s.distributorSite, InstallationSettings().distributorSite);

  SetEnvironment("KESTROVA_DATA_SERVER", "127.0.0.1:8471");
  EXPECT_EQ(InstallationSettings::Load(file.string()).dataServerHost, "127.0.0.1:8471");
  UnsetEnvironment("KESTROVA_DATA_SERVER");

  auto defaults = InstallationSettings::Load("/nonexistent/instalator.conf");
  EXPECT_EQ(defaults.dataServerHost, "127.0.0.1:8470");
  EXPECT_EQ(defaults.hasloBazy, "Tq8!Lm3@Xw7#Rb2*Kf9^Zp4&Hn6%Vd1");
  std::filesystem::remove(file);
}

}  // namespace
}  // namespace kestrova::install
