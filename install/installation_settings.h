// The settings of this installation that are configuration, not code: the
// data server, the two web sites and the pass phrase of the optional
// settings.db encryption. They come from "instalator.conf" beside the
// running executable (lines NAME=VALUE, "#" starts a comment): beside the
// setup, the file its distributor gives it; beside the installed programs,
// the file the setup wrote there with the settings it ran with
// (install/installed_settings.h). The environment overrides each one:
//   DataServerHost     KESTROVA_DATA_SERVER       host[:port] of the data server
//                                                 (plain HTTP), or https://host[:port]
//   DataServerCaFile   KESTROVA_DATA_SERVER_CA    extra certificate authorities (PEM)
//                                                 trusted for an https:// server; a
//                                                 relative path in the file is taken
//                                                 from the file's folder
//   ProductSite        KESTROVA_PRODUCT_SITE      the product's web site
//   DistributorSite    KESTROVA_DISTRIBUTOR_SITE  the distributor's web site
//   HasloBazy          KESTROVA_DB_PASSPHRASE     pass phrase of the database key
//   HasloBazyProtected                            the pass phrase protected for this
//                                                 machine (platform/machine_protection.h),
//                                                 as the setup writes it for the
//                                                 installed programs
#pragma once

#include <optional>
#include <string>

namespace kestrova::install {

/// The name of the settings file beside a program of the product.
inline constexpr const char* kSettingsFileName = "instalator.conf";

struct InstallationSettings {
  std::string dataServerHost = "127.0.0.1:8470";
  std::string dataServerCaFile;
  std::string productSite = "http://www.kestrova.pl/";
  std::string distributorSite = "www.norvik.pl";
  std::string hasloBazy = "Tq8!Lm3@Xw7#Rb2*Kf9^Zp4&Hn6%Vd1";
  /// Why the file's settings cannot all be used (a protected pass phrase
  /// that was changed or comes from another machine); empty when they can.
  /// The pass phrase is then empty: a program must not go on with the
  /// built-in one in its place.
  std::string problem;

  /// Reads FILE (a host path) over the defaults, then the environment.
  static InstallationSettings Load(const std::string& configFile);
  /// The configuration file beside the running executable.
  static std::string DefaultConfigFile();
  /// Load(DefaultConfigFile()): what a program of the product runs with.
  static InstallationSettings OfThisProgram() { return Load(DefaultConfigFile()); }
};

/// PASS_PHRASE protected for this machine, as the value of a
/// "HasloBazyProtected" line (hexadecimal digits); nullopt when the machine
/// cannot protect it.
std::optional<std::string> ProtectedPassPhrase(const std::string& passPhrase);

}  // namespace kestrova::install
