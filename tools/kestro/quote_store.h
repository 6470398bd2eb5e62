// What the quote viewer shows, read from the machine as the setup and the
// updater leave it: the groups of LstGrp that have a quote file, a group's
// instruments from Indeks, and an instrument's quotes from the group's
// data.db. Everything is read only; nothing here needs a window.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/quote_file_layout.h"
#include "db/quote_file_reader.h"
#include "db/sqlite_connection.h"
#include "platform/file_system.h"

namespace kestrova::kestro {

/// A group of LstGrp as the viewer lists it.
struct GroupRow {
  std::string name;   // Name: also the folder of its data.db
  std::string title;  // G3: the text shown for the group
  bool extended = false;
};

/// An instrument of Indeks as the viewer lists it.
struct InstrumentRow {
  int32_t number = 0;     // PLK: its entry in data.db
  std::string name;       // FN
  std::string lastValue;  // R7
  std::string change;     // R8
  std::string firstDate;  // R9
  std::string lastDate;   // R10
  int32_t parentLp = 0;   // G7: the instrument this one is linked to, 0 = none
};

/// The instrument a linked one takes its quotes from.
struct ParentInstrument {
  std::string group;   // GRP: the folder of its data.db
  int32_t number = 0;  // PLK
  std::string name;    // FN
};

/// An instrument's quotes: one point per day with a record, in date order.
struct QuoteSeries {
  db::RecordKind kind = db::RecordKind::Ordinary;
  std::vector<db::DayRecord> days;
};

class QuoteStore {
 public:
  /// DATA_DIR is the data directory (Windows path ending with "\").
  explicit QuoteStore(std::string dataDir) : dataDir_(std::move(dataDir)) {}

  /// Opens DATA_DIR + "Settings\settings.db" for reading (with the
  /// installation's key when it is encrypted). False with ERROR set when it
  /// cannot be read.
  bool Open(std::string& error);

  /// The groups of LstGrp, in the order of G3, whose data.db exists.
  std::vector<GroupRow> Groups();
  /// The instruments of GROUP in Indeks, in the order of Lp.
  std::vector<InstrumentRow> Instruments(const std::string& group);
  /// The quotes of instrument NUMBER from GROUP's data.db; nothing with
  /// ERROR set when the file cannot be read or lacks the instrument.
  std::optional<QuoteSeries> Quotes(const std::string& group, int32_t number,
                                    std::string& error) const;

  /// The instrument whose Lp is LP (a linked instrument's G7); nothing when
  /// Indeks has none.
  std::optional<ParentInstrument> Parent(int32_t lp);

  /// The host path of GROUP's data.db.
  platform::NativePath QuoteFilePath(const std::string& group) const;
  const std::string& DataDir() const { return dataDir_; }

 private:
  std::string dataDir_;
  db::TDISQLite3Database db_;
};

}  // namespace kestrova::kestro
