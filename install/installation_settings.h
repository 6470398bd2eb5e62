// The settings of this installation that are configuration, not code: the
// data server, the two web sites and the pass phrase of the optional
// settings.db encryption. They come from "instalator.conf" beside the
// setup's executable (lines NAME=VALUE, "#" starts a comment), and the
// environment overrides each one:
//   DataServerHost   KESTROVA_DATA_SERVER        host[:port] of the data server
//                                                (plain HTTP), or https://host[:port]
//   DataServerCaFile KESTROVA_DATA_SERVER_CA     extra certificate authorities (PEM)
//                                                trusted for an https:// server
//   ProductSite      KESTROVA_PRODUCT_SITE       the product's web site
//   DistributorSite  KESTROVA_DISTRIBUTOR_SITE   the distributor's web site
//   HasloBazy        KESTROVA_DB_PASSPHRASE      pass phrase of the database key
#pragma once

#include <string>

namespace kestrova::install {

struct InstallationSettings {
  std::string dataServerHost = "127.0.0.1:8470";
  std::string dataServerCaFile;
  std::string productSite = "http://www.kestrova.pl/";
  std::string distributorSite = "www.norvik.pl";
  std::string hasloBazy = "Tq8!Lm3@Xw7#Rb2*Kf9^Zp4&Hn6%Vd1";

  /// Reads FILE (a host path) over the defaults, then the environment.
  static InstallationSettings Load(const std::string& configFile);
  /// The configuration file beside the running executable.
  static std::string DefaultConfigFile();
  /// Load(DefaultConfigFile()): what a program of the product runs with.
  static InstallationSettings OfThisProgram() { return Load(DefaultConfigFile()); }
};

}  // namespace kestrova::install
