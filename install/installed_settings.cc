#include "install/installed_settings.h"

#include <optional>
#include <system_error>

#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/replace_file.h"

namespace kestrova::install {
namespace {

bool HoldsLineBreak(const std::string& value) {
  return value.find_first_of("\r\n") != std::string::npos;
}

}  // namespace

std::string InstalledSettingsText(const InstallationSettings& settings, const std::string& caFile,
                                  const std::string& protectedPassPhrase) {
  std::string text =
      "# Ustawienia tej instalacji Kestrova PRO, zapisane przez program instalacyjny.\n"
      "# Czytają je programy z tego katalogu; zmienne środowiska mają pierwszeństwo.\n";
  text += "DataServerHost=" + settings.dataServerHost + "\n";
  if (!caFile.empty()) text += "DataServerCaFile=" + caFile + "\n";
  text += "ProductSite=" + settings.productSite + "\n";
  text += "DistributorSite=" + settings.distributorSite + "\n";
  text += "HasloBazyProtected=" + protectedPassPhrase + "\n";
  return text;
}

bool WriteInstalledSettings(const InstallationSettings& settings, const std::string& installDir,
                            std::string& failure) {
  failure.clear();
  for (const std::string* value : {&settings.dataServerHost, &settings.dataServerCaFile,
                                   &settings.productSite, &settings.distributorSite}) {
    if (HoldsLineBreak(*value)) {
      failure = "ustawienie zawiera znak końca wiersza";
      return false;
    }
  }
  const std::optional<std::string> phrase = ProtectedPassPhrase(settings.hasloBazy);
  if (!phrase) {
    failure = "nie można zabezpieczyć hasła bazy";
    return false;
  }
  std::error_code error;
  std::string caFile;
  if (!settings.dataServerCaFile.empty()) {
    std::optional<std::string> authorities =
        platform::ReadWholeFile(platform::PathFromText(settings.dataServerCaFile));
    if (authorities && platform::ReplaceFileWith(platform::HostPath(installDir + kCaCopyName),
                                                 *authorities, error)) {
      caFile = kCaCopyName;  // read from the settings file's own folder
    } else {
      caFile = platform::PathText(
          platform::AbsolutePath(platform::PathFromText(settings.dataServerCaFile)));
      failure = "nie skopiowano pliku " + settings.dataServerCaFile +
                (authorities ? " : " + error.message() : std::string(" : brak pliku"));
    }
  }
  const std::string text = InstalledSettingsText(settings, caFile, *phrase);
  if (!platform::ReplaceFileWith(platform::HostPath(installDir + kSettingsFileName), text, error)) {
    failure = error.message();
    return false;
  }
  return true;
}

}  // namespace kestrova::install
