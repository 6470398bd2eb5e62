// The settings the setup ran with, written beside the installed programs by
// the registry-entries step and read back as the installed programs read
// them: every setting arrives, the pass phrase never in the clear, the
// extra authorities as a copy of their own; a changed or carried-off pass
// phrase is a problem, never the built-in one; the environment still
// overrides the file.
#include "install/installed_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
#include <optional>
#include <string>

#include "install/installation_settings.h"
#include "install/registry_entries.h"
#include "install_machine.h"
#include "support/host_files.h"
#include "support/scratch_machine.h"

namespace kestrova::install {
namespace {

namespace fs = std::filesystem;
using install_testing::InstallMachineTest;
using install_testing::kInstallDir;

constexpr const char* kVariables[] = {"KESTROVA_DATA_SERVER", "KESTROVA_DATA_SERVER_CA",
                                      "KESTROVA_PRODUCT_SITE", "KESTROVA_DISTRIBUTOR_SITE",
                                      "KESTROVA_DB_PASSPHRASE"};

// The settings' variables unset for the test's length, as the logon entry
// starts a program; put back afterwards.
class WithoutSettingsVariables {
 public:
  WithoutSettingsVariables() {
    for (const char* name : kVariables) {
      if (const char* value = getenv(name)) saved_[name] = value;
      unsetenv(name);
    }
  }
  ~WithoutSettingsVariables() {
    for (const char* name : kVariables) unsetenv(name);
    for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
  }

 private:
  std::map<std::string, std::string> saved_;
};

class InstalledSettingsTest : public InstallMachineTest {
 protected:
  void SetUp() override {
    InstallMachineTest::SetUp();
    fs::create_directories(machine_.Root() / "given");
    caFile_ = machine_.Root() / "given/ca.pem";
    testing_support::WriteHostFile(caFile_, "-----BEGIN CERTIFICATE-----\nMIIB\n");
    run_.settings.dataServerHost = "https://127.0.0.1:8471";
    run_.settings.dataServerCaFile = caFile_.string();
    run_.settings.productSite = "http://produkt.example/";
    run_.settings.distributorSite = "dystrybutor.example";
    run_.settings.hasloBazy = kPhrase;
  }
  std::string SettingsFile() const { return Host(std::string(kInstallDir) + kSettingsFileName); }
  InstallationSettings Installed() const { return InstallationSettings::Load(SettingsFile()); }
  std::vector<std::string> SettingsFailures() const {
    std::vector<std::string> lines;
    for (const std::string& line : log_.Lines()) {
      if (line.rfind("Błąd zapisu ustawień instalacji : ", 0) == 0) lines.push_back(line);
    }
    return lines;
  }

  static constexpr const char* kPhrase = "własne hasło bazy 2027!";
  WithoutSettingsVariables environment_;
  fs::path caFile_;
};

TEST_F(InstalledSettingsTest, TheInstalledProgramsReadTheSettingsTheSetupRanWith) {
  LayOut();
  const InstallationSettings read = Installed();
  EXPECT_EQ(read.problem, "");
  EXPECT_EQ(read.dataServerHost, "https://127.0.0.1:8471");
  EXPECT_EQ(read.productSite, "http://produkt.example/");
  EXPECT_EQ(read.distributorSite, "dystrybutor.example");
  EXPECT_EQ(read.hasloBazy, kPhrase);
  // The authorities are a copy beside the programs: the given file may go.
  EXPECT_EQ(read.dataServerCaFile, Host(std::string(kInstallDir) + kCaCopyName).string());
  EXPECT_EQ(Bytes(std::string(kInstallDir) + kCaCopyName), testing_support::ReadHostFile(caFile_));
  EXPECT_TRUE(SettingsFailures().empty());

  const std::string text = testing_support::ReadHostFile(SettingsFile());
  EXPECT_EQ(text.find(kPhrase), std::string::npos) << "the pass phrase is in the clear";
  EXPECT_EQ(text.find("HasloBazy="), std::string::npos);
  EXPECT_NE(text.find("HasloBazyProtected="), std::string::npos);

  // The environment still overrides what the file holds (tests, support).
  setenv("KESTROVA_DATA_SERVER", "127.0.0.1:9", 1);
  setenv("KESTROVA_DB_PASSPHRASE", "z otoczenia", 1);
  EXPECT_EQ(Installed().dataServerHost, "127.0.0.1:9");
  EXPECT_EQ(Installed().hasloBazy, "z otoczenia");
}

TEST_F(InstalledSettingsTest, AChangedOrCarriedOffPassPhraseIsAProblemNotTheBuiltInOne) {
  LayOut();
  std::string text = testing_support::ReadHostFile(SettingsFile());
  const size_t at = text.find("HasloBazyProtected=") + std::string("HasloBazyProtected=").size();
  {
    std::string changed = text;
    changed[at + 20] = changed[at + 20] == '0' ? '1' : '0';
    testing_support::WriteHostFile(SettingsFile(), changed);
    const InstallationSettings read = Installed();
    EXPECT_NE(read.problem.find("zostało zmienione"), std::string::npos) << read.problem;
    EXPECT_EQ(read.hasloBazy, "");
    EXPECT_EQ(read.dataServerHost, "https://127.0.0.1:8471");  // the rest is still read
    // The environment's pass phrase stands in: no problem then.
    setenv("KESTROVA_DB_PASSPHRASE", "z otoczenia", 1);
    EXPECT_EQ(Installed().problem, "");
    unsetenv("KESTROVA_DB_PASSPHRASE");
  }
  // The file taken to another machine does not open there.
  testing_support::ScratchMachine other;
  const fs::path copy = other.Root() / kSettingsFileName;
  testing_support::WriteHostFile(copy, text);
  const InstallationSettings read = InstallationSettings::Load(copy.string());
  EXPECT_NE(read.problem, "");
  EXPECT_EQ(read.hasloBazy, "");
}

TEST_F(InstalledSettingsTest, WhatCannotBeWrittenIsLogged) {
  // A setting holding a line break would add a line of its own: nothing is
  // written.
  run_.settings.productSite = "http://p/\nHasloBazy=podrzucone";
  LayOut();
  EXPECT_FALSE(fs::exists(SettingsFile()));
  ASSERT_EQ(SettingsFailures().size(), 1u);
  EXPECT_EQ(SettingsFailures()[0], std::string("Błąd zapisu ustawień instalacji : ") + kInstallDir +
                                       kSettingsFileName +
                                       " : ustawienie zawiera znak końca wiersza");

  // Authorities that cannot be copied: the file names the given ones.
  log_.SetLines({});
  run_.settings.productSite = "http://p/";
  fs::remove(caFile_);
  TworzWpisy(run_, &log_);
  EXPECT_EQ(Installed().dataServerCaFile, caFile_.string());
  EXPECT_FALSE(Exists(std::string(kInstallDir) + kCaCopyName));
  ASSERT_EQ(SettingsFailures().size(), 1u);
  EXPECT_NE(SettingsFailures()[0].find("nie skopiowano pliku " + caFile_.string()),
            std::string::npos)
      << SettingsFailures()[0];
}

}  // namespace
}  // namespace kestrova::install
