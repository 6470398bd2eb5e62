// Shared pieces of the settings database tests: a temporary machine root
// with recording fakes, and the sqlite3 / sqlcipher shells run from outside.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "logs/install_log.h"
#include "platform/facilities.h"
#include "platform/machine.h"
#include "platform/run_incidents.h"
#include "platform/user_interaction.h"
#include "support/fakes/memory_registry.h"
#include "support/fakes/recording_user_interaction.h"
#include "support/host_command.h"
#include "support/host_files.h"
#include "support/temporary_folder.h"

namespace kestrova::db::test_support {

namespace fs = std::filesystem;

using testing_support::ReadHostFile;

/// What a shell printed and how it ended.
struct ShellResult {
  int exitCode = -1;
  std::string output;  // standard output and standard error together
};

inline std::string ShellQuote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

/// Runs PROGRAM ("sqlite3" or "sqlcipher") on FILE with SCRIPT on standard
/// input, stopping at the first error.
inline ShellResult RunShell(const std::string& program, const fs::path& file,
                            const std::string& script) {
  const fs::path input = file.string() + ".script";
  { std::ofstream(input, std::ios::binary) << script; }
  const std::string command = program + " -bail " + ShellQuote(file.string()) + " < " +
                              ShellQuote(input.string()) + " 2>&1";
  const testing_support::CommandOutput run = testing_support::RunHostCommand(command);
  fs::remove(input);
  return {run.exitCode, run.text};
}

/// PROGRAM opening FILE with KEY (empty: no key) and counting the tables;
/// a non-zero exit when the file cannot be read so.
inline ShellResult CountTablesWith(const std::string& program, const fs::path& file,
                                   const std::string& key) {
  std::string script;
  if (!key.empty()) script += "PRAGMA key='" + key + "';\n";
  script += "SELECT count(*) FROM sqlite_master WHERE type='table';\n";
  return RunShell(program, file, script);
}

/// A fresh machine root in a temporary directory, the recording message box
/// and an in-memory registry for the test's lifetime; the install log is
/// emptied before and after.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::make_unique<testing_support::TemporaryFolder>("kv_db_");
    root_ = folder_->Path();
    oldRoot_ = platform::Machine::UseRoot(root_);
    platform::Facilities fakes;
    fakes.user = &user_;
    fakes.registry = &registry_;
    facilities_ = std::make_unique<platform::ScopedFacilities>(fakes);
    log_.SetLines({});
  }

  void TearDown() override {
    facilities_.reset();
    platform::Machine::UseRoot(oldRoot_);
    folder_.reset();
  }

  /// A host path for NAME inside the test's directory.
  std::string File(const std::string& name) const { return (root_ / name).string(); }

  const std::vector<std::string>& LogLines() const { return log_.Lines(); }

  /// The install log of the test's run, bound while the test runs.
  /// The run's incidents, which its install log names.
  platform::RunIncidents incidents_;
  platform::ScopedRunIncidents boundIncidents_{incidents_};
  logs::InstallLog log_{&incidents_};

  std::unique_ptr<testing_support::TemporaryFolder> folder_;
  fs::path root_;
  fs::path oldRoot_;
  platform::RecordingUserInteraction user_;
  platform::MemoryRegistry registry_;
  std::unique_ptr<platform::ScopedFacilities> facilities_;
};

}  // namespace kestrova::db::test_support
