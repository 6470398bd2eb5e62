// Test helper: a small machine with what the setup leaves for the viewer:
// settings.db with LstGrp and Indeks rows (viewer_test_data.h), and data.db
// files built by "kvdata build" from received archives.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "db/quote_test_archives.h"
#include "kestro/viewer_test_data.h"
#include "tools/kestro/main_window.h"

namespace kestrova::kestro::testing {

namespace fs = std::filesystem;

class KestroMachine {
 public:
  /// Makes the machine below SCRATCH, makes it the current one and sets
  /// KESTROVA_ROOT for child processes.
  KestroMachine(const fs::path& scratch, const std::vector<TestGroup>& groups);
  ~KestroMachine();

  const fs::path& Root() const { return root_; }
  /// The data directory as the programs name it ("C:\ProgramData\Kestrova\").
  const std::string& DataDir() const { return dataDir_; }
  fs::path SettingsFile() const;
  fs::path QuoteFile(const std::string& group) const;
  /// Re-encrypts settings.db with the installation's key.
  void EncryptSettings();

 private:
  void WriteSettings(const std::vector<TestGroup>& groups);
  void BuildQuoteFile(const fs::path& work, const TestGroup& group);

  fs::path root_;
  fs::path oldRoot_;
  std::string dataDir_;
};

/// Runs COMMAND through the shell; its standard output, and its exit code
/// in *EXIT_CODE.
std::string RunCommand(const std::string& command, int* exitCode);

/// The group names WINDOW lists, in its order.
std::vector<std::string> ListedGroups(const KestroWindow& window);

/// Checks, group by group of GROUPS, that WINDOW lists the instruments of
/// the Indeks rows of SETTINGS_FILE with their figures, in the rows' order.
void ExpectInstrumentListsOfSettings(KestroWindow& window, const fs::path& settingsFile,
                                     const std::vector<std::string>& groups);

/// Checks that WINDOW charts instrument NUMBER of GROUP with the quotes
/// "kvdata dump" reads from QUOTE_FILE (and, for an EXTENDED group, the
/// day's other values).
void ExpectChartOfDump(KestroWindow& window, const fs::path& quoteFile, const std::string& group,
                       int32_t number, bool extended);

}  // namespace kestrova::kestro::testing
