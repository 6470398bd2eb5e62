#include "install/installation_settings.h"

#include <optional>
#include <sstream>

#include "platform/environment.h"
#include "platform/file_system.h"
#include "platform/host_file.h"
#include "platform/machine.h"
#include "platform/machine_protection.h"

namespace kestrova::install {
namespace {

// What the protected pass phrase is protected for: a blob made for another
// secret of the machine does not open as this one.
constexpr const char* kPassPhrasePurpose = "Kestrova HasloBazy";

std::string Trim(const std::string& s) {
  // Stripping "\r" lets files with Windows line ends be read. Text of blanks alone gives an empty
  // string.
  size_t b = s.find_first_not_of(" \t\r");
  size_t e = s.find_last_not_of(" \t\r");
  return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

bool Override(std::string& value, const char* variable) {
  std::optional<std::string> env = platform::EnvironmentValue(variable);
  if (env) value = *env;
  return env.has_value();
}

std::optional<std::string> FromHex(const std::string& text) {
  if (text.size() % 2 != 0) return std::nullopt;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = digit(text[i]);
    const int low = digit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes += static_cast<char>(high * 16 + low);
  }
  return bytes;
}

std::optional<std::string> UnprotectedPassPhrase(const std::string& text) {
  std::optional<std::string> bytes = FromHex(text);
  if (!bytes) return std::nullopt;
  return platform::UnprotectForMachine(*bytes, kPassPhrasePurpose);
}

}  // namespace

InstallationSettings InstallationSettings::Load(const std::string& configFile) {
  InstallationSettings s;
  std::istringstream in(platform::ReadWholeFile(platform::PathFromText(configFile)).value_or(""));
  std::string line;
  while (std::getline(in, line)) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string name = Trim(t.substr(0, eq));
    std::string value = Trim(t.substr(eq + 1));
    if (name == "DataServerHost") {
      s.dataServerHost = value;
    } else if (name == "ProductSite") {
      s.productSite = value;
    } else if (name == "DistributorSite") {
      s.distributorSite = value;
    } else if (name == "DataServerCaFile") {
      // Beside the installed programs the setup keeps its copy of the
      // authorities under a name relative to the file.
      s.dataServerCaFile = platform::PathBesideFile(platform::PathFromText(configFile), value);
    } else if (name == "HasloBazy") {
      s.hasloBazy = value;
      s.problem.clear();
    } else if (name == "HasloBazyProtected") {
      if (std::optional<std::string> phrase = UnprotectedPassPhrase(value)) {
        s.hasloBazy = *phrase;
        s.problem.clear();
      } else {
        s.hasloBazy.clear();
        s.problem = "hasło bazy w pliku " + platform::Machine::Current().WindowsPath(configFile) +
                    " zostało zmienione albo zapisane na innym komputerze";
      }
    }
  }
  Override(s.dataServerHost, "KESTROVA_DATA_SERVER");
  Override(s.productSite, "KESTROVA_PRODUCT_SITE");
  Override(s.distributorSite, "KESTROVA_DISTRIBUTOR_SITE");
  Override(s.dataServerCaFile, "KESTROVA_DATA_SERVER_CA");
  if (Override(s.hasloBazy, "KESTROVA_DB_PASSPHRASE")) s.problem.clear();
  return s;
}

std::string InstallationSettings::DefaultConfigFile() {
  auto directory = platform::ExecutableDirectory();
  if (!directory) return kSettingsFileName;
  return platform::PathText(*directory / kSettingsFileName);
}

std::optional<std::string> ProtectedPassPhrase(const std::string& passPhrase) {
  std::optional<std::string> bytes = platform::ProtectForMachine(passPhrase, kPassPhrasePurpose);
  if (!bytes) return std::nullopt;
  std::string text;
  constexpr char kDigits[] = "0123456789ABCDEF";
  for (unsigned char c : *bytes) {
    text += kDigits[c >> 4];
    text += kDigits[c & 15];
  }
  return text;
}

}  // namespace kestrova::install
