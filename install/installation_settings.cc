/*
 * Builds the settings in three layers: the defaults of the struct, then the configuration file,
 * then the environment, each replacing what came before. A file that cannot be read counts as
 * empty, so the defaults stand.
 */
#include "install/installation_settings.h"

#include <optional>
#include <sstream>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/host_file.h"

namespace kestrova::install {
namespace {

std::string Trim(const std::string& s) {
  // Stripping "\r" lets files with Windows line ends be read. Text of blanks alone gives an empty
  // string.
  size_t b = s.find_first_not_of(" \t\r");
  size_t e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

void Override(std::string& value, const char* variable) {
  if (std::optional<std::string> env = platform::EnvironmentValue(variable)) value = *env;
}

}  // namespace

InstallationSettings InstallationSettings::Load(const std::string& configFile) {
  InstallationSettings s;
  std::istringstream in(platform::ReadWholeFile(configFile).value_or(""));
  std::string line;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    // Splits at the first "=", so "ProductSite = a=b" gives the value "a=b". An empty value
    // replaces the default, and of repeated names the last one wins.
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string name = Trim(t.substr(0, eq));
    std::string value = Trim(t.substr(eq + 1));
    if (name == "DataServerHost")
      s.dataServerHost = value;
    else if (name == "ProductSite")
      s.productSite = value;
    else if (name == "DistributorSite")
      s.distributorSite = value;
    else if (name == "DataServerCaFile")
      s.dataServerCaFile = value;
    else if (name == "HasloBazy")
      s.hasloBazy = value;
  }
  Override(s.dataServerHost, "KESTROVA_DATA_SERVER");
  Override(s.productSite, "KESTROVA_PRODUCT_SITE");
  Override(s.distributorSite, "KESTROVA_DISTRIBUTOR_SITE");
  Override(s.dataServerCaFile, "KESTROVA_DATA_SERVER_CA");
  Override(s.hasloBazy, "KESTROVA_DB_PASSPHRASE");
  return s;
}

std::string InstallationSettings::DefaultConfigFile() {
  auto directory = platform::ExecutableDirectory();
  // Without a known directory the bare name is used, which is looked up in the current working
  // directory.
  if (!directory) return "instalator.conf";
  return (*directory / "instalator.conf").string();
}

}  // namespace kestrova::install
