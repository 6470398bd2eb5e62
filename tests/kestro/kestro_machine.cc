#include "kestro/kestro_machine.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "base/dates.h"
#include "db/database_key.h"
#include "db/query_table.h"
#include "db/quote_file_layout.h"
#include "db/settings_database.h"
#include "db/sqlite_connection.h"
#include "db/statements.h"
#include "install/data_directory.h"
#include "platform/machine.h"
#include "tools/kestro/quote_store.h"

namespace kestrova::kestro::testing {

using kestrova::testing::Bytes;

std::vector<TestGroup> StandardGroups() {
  return {
      {"Fundusze_Inwestycyjne",
       "Fundusze inwestycyjne – wyceny jednostek",
       true,
       {{2002, "Źródło Wzrostu 1", 1, 1250000, 180},
        {2003, "Łódzka Przędza 2", 2, 874500, 120},
        {2004, "Śląski Węgiel 3", 3, 0, 0}}},
      {"Akcje",
       "Akcje – rynek główny GPW",
       true,
       {{1002, "Gdańska Stocznia 1", 1, 4567800, 90}, {1003, "Żubr Energia 2", 2, 231000, 40}}},
      {"Złoto_i_Surowce",
       "Złoto, srebro i surowce",
       false,
       {{5002, "Ćma Technologie 1", 1, 10000, 10}}},
  };
}

namespace {

// The last archive day of every test series: Friday 28 June 2024.
constexpr int kLastDay = 12597;

// The weekdays up to kLastDay, COUNT of them, oldest first.
std::vector<uint16_t> Weekdays(int count) {
  std::vector<uint16_t> days;
  for (int day = kLastDay; static_cast<int>(days.size()) < count; --day) {
    const int weekday = (day + 1) % 7;  // 1 January 1990 was a Monday
    if (weekday != 6 && weekday != 0) days.insert(days.begin(), static_cast<uint16_t>(day));
  }
  return days;
}

// A deterministic walk from START: every day a small step up or down.
std::vector<uint32_t> Walk(uint32_t start, size_t count, uint32_t seed) {
  std::vector<uint32_t> values;
  int64_t value = start;
  uint32_t state = seed * 2654435761u + 12345;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1103515245u + 12345u;
    const int step = static_cast<int>((state >> 16) % 401) - 195;  // -1.95 % ... +2.05 %
    value += value * step / 10000;
    if (value < 100) value = 100;
    values.push_back(static_cast<uint32_t>(value));
  }
  return values;
}

// The days of INSTRUMENT's quotes.
std::vector<uint16_t> QuoteDays(const TestInstrument& instrument) {
  if (!instrument.everyDay) return Weekdays(instrument.days);
  std::vector<uint16_t> days(db::kDaysPerSlot);
  for (uint32_t d = 0; d < db::kDaysPerSlot; ++d) days[d] = static_cast<uint16_t>(d);
  return days;
}

Bytes InstrumentRecords(const TestInstrument& instrument, bool extended) {
  const std::vector<uint16_t> days = QuoteDays(instrument);
  const std::vector<uint32_t> closes =
      Walk(instrument.start, days.size(), static_cast<uint32_t>(instrument.number));
  Bytes records;
  for (size_t i = 0; i < days.size(); ++i) {
    const uint32_t c = closes[i];
    const Bytes one = extended ? kestrova::testing::ExtendedRecord(
                                     days[i], c - c / 100, c + c / 50, c - c / 40, c,
                                     static_cast<uint32_t>(10000 + (c % 7919) * 37))
                               : kestrova::testing::OrdinaryRecord(days[i], c);
    records.insert(records.end(), one.begin(), one.end());
  }
  return records;
}

std::string Decimal2(uint32_t value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", value / 10000.0);
  return text;
}

}  // namespace

std::string RunCommand(const std::string& command, int* exitCode) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

KestroMachine::KestroMachine(const fs::path& scratch, const std::vector<TestGroup>& groups)
    : root_(scratch / "machine") {
  fs::create_directories(root_);
  oldRoot_ = platform::Machine::UseRoot(root_);
  setenv("KESTROVA_ROOT", root_.c_str(), 1);
  dataDir_ = install::DataDirectory().value_or(std::string());
  if (dataDir_.empty()) throw std::runtime_error("no data directory on the test machine");
  fs::create_directories(platform::HostPath(dataDir_ + "Settings"));
  WriteSettings(groups);
  for (const TestGroup& group : groups) {
    if (group.withQuoteFile) BuildQuoteFile(scratch / "work", group);
  }
}

KestroMachine::~KestroMachine() { platform::Machine::UseRoot(oldRoot_); }

fs::path KestroMachine::SettingsFile() const {
  return platform::HostPath(dataDir_ + "Settings\\settings.db");
}

fs::path KestroMachine::QuoteFile(const std::string& group) const {
  return platform::HostPath(dataDir_ + "Data\\" + group + "\\data.db");
}

void KestroMachine::WriteSettings(const std::vector<TestGroup>& groups) {
  db::TDISQLite3Database settings;
  if (!db::PrzygotujBaze(settings, SettingsFile().string(), nullptr)) {
    throw std::runtime_error("cannot make " + SettingsFile().string());
  }
  int lp = 0;
  for (const TestGroup& group : groups) {
    db::WykonajSQL(settings, "INSERT INTO LstGrp (Lp, Name, G3, WL) VALUES (?, ?, ?, 1)",
                   {std::to_string(++lp), group.name, group.title});
    for (const TestInstrument& instrument : group.instruments) {
      std::string last, first, lastDate, change;
      if (instrument.days > 0 || instrument.everyDay) {
        const std::vector<uint16_t> days = QuoteDays(instrument);
        const std::vector<uint32_t> closes =
            Walk(instrument.start, days.size(), static_cast<uint32_t>(instrument.number));
        last = Decimal2(closes.back());
        first = base::DataNaTekst(db::ArchiveDayToDayNumber(days.front()));
        lastDate = base::DataNaTekst(db::ArchiveDayToDayNumber(days.back()));
        const double percent = closes.size() > 1
                                   ? (double(closes.back()) - closes[closes.size() - 2]) * 100.0 /
                                         closes[closes.size() - 2]
                                   : -100.0;
        char text[32];
        std::snprintf(text, sizeof text, "%.2f", percent);
        change = text;
      }
      db::WykonajSQL(settings,
                     "INSERT INTO Indeks (Lp, GRP, PLK, FN, R7, R8, R9, R10, G7) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                     {std::to_string(instrument.lp), group.name, std::to_string(instrument.number),
                      instrument.name, last, change, first, lastDate,
                      instrument.parentLp ? std::to_string(instrument.parentLp) : std::string()});
    }
  }
  settings.Close();
}

void KestroMachine::BuildQuoteFile(const fs::path& work, const TestGroup& group) {
  const bool extended = db::RecordKindOfGroup(group.name) == db::RecordKind::Extended;
  std::vector<kestrova::testing::ArchiveEntry> entries;
  for (const TestInstrument& instrument : group.instruments) {
    // A linked instrument without quotes of its own has no entry, as the
    // server sends none for it.
    if (instrument.parentLp != 0 && instrument.days == 0) continue;
    entries.push_back({group.name + "/" + std::to_string(instrument.number) + ".txt",
                       InstrumentRecords(instrument, extended)});
  }
  const Bytes zip = kestrova::testing::MakeArchive(work, kestrova::testing::ZipMaker::ZipCommand,
                                                   kestrova::testing::ZipMethod::Deflated, entries);
  if (zip.empty()) throw std::runtime_error("cannot make the archive of " + group.name);
  const fs::path archive = work / (group.name + ".zip");
  kestrova::testing::WriteAll(archive, zip);
  fs::create_directories(QuoteFile(group.name).parent_path());
  int code = -1;
  RunCommand(std::string(KESTROVA_BIN_DIR) + "/kvdata build '" + archive.string() + "' '" +
                 group.name + "' '" + QuoteFile(group.name).string() + "'",
             &code);
  if (code != 0) throw std::runtime_error("kvdata build failed for " + group.name);
}

std::vector<std::string> ListedGroups(const KestroWindow& window) {
  std::vector<std::string> names;
  for (int row = 0; row < window.Groups()->count(); ++row) {
    names.push_back(window.Groups()->item(row)->data(Qt::UserRole).toString().toStdString());
  }
  return names;
}

void ExpectInstrumentListsOfSettings(KestroWindow& window, const fs::path& settingsFile,
                                     const std::vector<std::string>& groups) {
  db::TDISQLite3Database settings;
  ASSERT_TRUE(db::OpenSettingsForReading(settings, settingsFile.string(), ""));
  for (const std::string& group : groups) {
    ASSERT_TRUE(window.SelectGroup(group)) << group;
    QTreeWidget* list = window.Instruments();
    db::TSQLiteTable rows(
        settings, "SELECT PLK, FN, R7, R8, R9, R10 FROM Indeks WHERE GRP = ? ORDER BY Lp", {group});
    ASSERT_EQ(static_cast<size_t>(list->topLevelItemCount()), rows.RowCount()) << group;
    for (int i = 0; !rows.Eof(); rows.Next(), ++i) {
      QTreeWidgetItem* item = list->topLevelItem(i);
      EXPECT_EQ(item->text(kColumnName).toStdString(), rows.FieldAsString("FN"));
      EXPECT_EQ(item->text(kColumnLast).toStdString(), rows.FieldAsString("R7"));
      EXPECT_EQ(item->text(kColumnChange).toStdString(), rows.FieldAsString("R8"));
      EXPECT_EQ(item->text(kColumnFirstDate).toStdString(), rows.FieldAsString("R9"));
      EXPECT_EQ(item->text(kColumnLastDate).toStdString(), rows.FieldAsString("R10"));
      EXPECT_EQ(std::to_string(item->data(kColumnName, Qt::UserRole).toInt()),
                rows.FieldAsString("PLK"));
    }
  }
}

namespace {

// "kvdata dump" lines: date, quote and, for an extended group, values 1, 2, 3, 5.
std::vector<std::vector<std::string>> DumpLines(const std::string& dump) {
  std::vector<std::vector<std::string>> lines;
  std::istringstream in(dump);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream f(line);
    for (std::string field; std::getline(f, field, '\t');) fields.push_back(field);
    lines.push_back(fields);
  }
  return lines;
}

}  // namespace

void ExpectChartOfDump(KestroWindow& window, const fs::path& quoteFile, const std::string& group,
                       int32_t number, bool extended) {
  ASSERT_TRUE(window.SelectGroup(group));
  ASSERT_TRUE(window.SelectInstrument(number));
  int code = -1;
  const auto dump = DumpLines(RunCommand(std::string(KESTROVA_BIN_DIR) + "/kvdata dump '" +
                                             quoteFile.string() + "' " + std::to_string(number),
                                         &code));
  ASSERT_EQ(code, 0) << "kvdata dump " << quoteFile << " " << number;
  const std::vector<QPointF> points = window.Chart()->QuotePoints();
  ASSERT_FALSE(dump.empty());
  ASSERT_EQ(points.size(), dump.size());
  const QuoteSeries& series = window.Chart()->Series();
  EXPECT_EQ(series.kind == db::RecordKind::Extended, extended);
  for (size_t i = 0; i < points.size(); ++i) {
    ASSERT_EQ(dump[i].size(), extended ? 6u : 2u);
    EXPECT_EQ(base::DataNaTekst(points[i].x()), dump[i][0]);
    EXPECT_EQ(QString::number(points[i].y(), 'f', 4).toStdString(), dump[i][1]);
    if (extended) {
      for (int v = 1; v < 5; ++v) {
        EXPECT_EQ(std::to_string(series.days[i].values[v]), dump[i][1 + v]);
      }
    }
  }
}

void KestroMachine::EncryptSettings() {
  db::TDISQLite3Database settings;
  const std::string key = db::KluczBazy(install::InstallationSettings::OfThisProgram());
  if (!db::OtworzUstawienia(settings, SettingsFile().string(), key,
                            [](const std::string&) { return std::string("1"); })) {
    throw std::runtime_error("cannot encrypt " + SettingsFile().string());
  }
  settings.Close();
}

}  // namespace kestrova::kestro::testing
