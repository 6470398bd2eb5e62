// Test helper: the groups and instruments of the viewer's test machines,
// whatever host they are made on: the rows of settings.db (LstGrp, Indeks)
// and the entries of each group's received archive, from a deterministic
// walk of quotes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/quote_test_archives.h"

namespace kestrova::kestro::testing {

struct TestInstrument {
  int32_t number;
  std::string name;
  int lp;
  uint32_t start;         // first quote, units of 0.0001
  int days;               // quotes on that many weekdays; 0: none
  int parentLp = 0;       // G7: the instrument this one is linked to
  bool everyDay = false;  // a quote on every day of the slot (14,610 days from 1990)
};

struct TestGroup {
  std::string name;
  std::string title;  // G3
  bool withQuoteFile;
  std::vector<TestInstrument> instruments;
};

/// The groups of the standard test machine: an ordinary group, an extended
/// one and one without a quote file.
std::vector<TestGroup> StandardGroups();

/// The entries of GROUP's received archive: one per instrument with quotes
/// of its own ("Group/PLK.txt").
std::vector<kestrova::testing::ArchiveEntry> ArchiveEntriesOf(const TestGroup& group);

/// Writes LstGrp and Indeks of GROUPS into a new settings.db SETTINGS_FILE
/// (UTF-8 host path), the figures of Indeks from the instruments' quotes.
void WriteViewerSettings(const std::string& settingsFile, const std::vector<TestGroup>& groups);

}  // namespace kestrova::kestro::testing
