// The demo data server's synthetic data set: investment groups, their
// instruments and daily quotes, all derived from a seed so that every run
// with the same options serves the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kestrova::tools {

struct DemoOptions {
  int groups = 6;
  int instrumentsPerGroup = 5;
  int days = 60;  // weekdays of quotes, ending on the last quote date
  uint64_t seed = 1;
  /// Instruments (group name, position from 1) with one trading day more
  /// than the rest: the next weekday after the last quote date.
  std::vector<std::pair<std::string, int>> newDay;
  /// Instruments (group name, position from 1) the server no longer lists.
  std::vector<std::pair<std::string, int>> removed;
  /// Names given to the first groups, in order, instead of the demo ones.
  std::vector<std::string> names;
  /// Instruments (group name, position from 1) whose last day the date list
  /// and the index announce but the quote archive lacks: a server that
  /// contradicts itself.
  std::vector<std::pair<std::string, int>> archiveBehind;
};

struct Quote {
  uint16_t archiveDay = 0;  // days since 1 January 1990
  uint32_t values[5] = {};  // value 1 .. value 5; value 4 is the quote
};

struct DemoInstrument {
  int lp = 0;        // Indeks.Lp
  int plk = 0;       // number in the quote archive: the same as Lp
  int parentLp = 0;  // G7: the instrument this one is linked to, 0 = none
  std::string name;  // with Polish letters
  std::string ticker;
  std::vector<Quote> quotes;         // ascending days; empty for a linked instrument
  bool archiveLacksLastDay = false;  // the quote archive omits the last quote
};

struct DemoGroup {
  int lp = 0;
  std::string name;         // LstGrp.Name
  std::string description;  // G3, shown in the wizard
  bool extended = false;    // "Akcje", "Indexy_GPW", "NC": 22-byte records
  bool fourDecimals = false;
  std::vector<DemoInstrument> instruments;
};

class DemoData {
 public:
  explicit DemoData(const DemoOptions& options);

  const std::vector<DemoGroup>& Groups() const { return groups_; }
  const DemoGroup* FindGroup(const std::string& name) const;

  /// Bodies of the text replies, before framing: the rows, each field
  /// followed by ";", each row by LF CR (the date list: lines ended CR LF).
  std::string GroupListHeader() const;
  std::string GroupListRows() const;
  std::string IndexRows(const DemoGroup& group) const;
  std::string DateList(const DemoGroup& group) const;
  /// The group's complete quote archive: a ZIP of "<group>/<number>.txt"
  /// entries holding 6-byte (22-byte in an extended group) records.
  std::string QuoteArchive(const DemoGroup& group) const;

  /// The last quote date, YYYY-MM-DD.
  std::string LastDateText() const;

 private:
  std::vector<DemoGroup> groups_;
};

/// YYYY-MM-DD of an archive day (days since 1 January 1990).
std::string ArchiveDayText(uint16_t archiveDay);

/// A ZIP archive built in memory from (name, content) entries; STORE keeps
/// the contents uncompressed.
std::string BuildZip(const std::vector<std::pair<std::string, std::string>>& entries,
                     bool store = false);

}  // namespace kestrova::tools
