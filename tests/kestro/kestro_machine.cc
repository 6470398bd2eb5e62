/*
 * Sets up on disk the machine the viewer tests run on, and compares a viewer window with readings
 * made without the viewer. The constructor switches the root first, because the paths that follow
 * go through platform::HostPath, then writes the settings, and last has kvdata build the quote
 * files. The Expect functions select a group or instrument in the window and compare what it shows
 * with plain SQL on the settings database or with the text of "kvdata dump".
 */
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

// Only standard output is captured; a caller that needs the error stream too puts 2>&1 into the
// command. A program that cannot be found does not throw here: the shell itself starts, and the
// failure arrives as a nonzero exit code.
std::string RunCommand(const std::string& command, int* exitCode) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) throw std::runtime_error("cannot run " + command);
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  const int status = pclose(pipe);
  // A shell ended by a signal has no exit status and gives -1, so a test for 0 still fails.
  // Callers that do not want the code may pass null.
  if (exitCode) *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return out;
}

KestroMachine::KestroMachine(const fs::path& scratch, const std::vector<TestGroup>& groups)
    : root_(scratch / "machine") {
  fs::create_directories(root_);
  // The previous root is kept for the destructor, so that one test's machine does not stay current
  // for the next.
  oldRoot_ = platform::Machine::UseRoot(root_);
  setenv("KESTROVA_ROOT", root_.c_str(), 1);
  dataDir_ = install::DataDirectory().value_or(std::string());
  if (dataDir_.empty()) throw std::runtime_error("no data directory on the test machine");
  fs::create_directories(platform::HostPath(dataDir_ + "Settings"));
  WriteSettings(groups);
  // Every group is already in the settings; only those flagged withQuoteFile also get a data.db.
  // That is how a test obtains a group that is known but has no quotes.
  for (const TestGroup& group : groups) {
    if (group.withQuoteFile) BuildQuoteFile(scratch / "work", group);
  }
}

KestroMachine::~KestroMachine() { platform::Machine::UseRoot(oldRoot_); }

fs::path KestroMachine::SettingsFile() const {
  // dataDir_ ends in a backslash, so the rest is appended without one; HostPath turns the Windows
  // name into a path of the host.
  return platform::HostPath(dataDir_ + "Settings\\settings.db");
}

fs::path KestroMachine::QuoteFile(const std::string& group) const {
  return platform::HostPath(dataDir_ + "Data\\" + group + "\\data.db");
}

void KestroMachine::WriteSettings(const std::vector<TestGroup>& groups) {
  WriteViewerSettings(SettingsFile().string(), groups);
}

// Packs the group's entries into work/NAME.zip and lets the real kvdata program turn it into
// data.db, so the viewer reads a file made by the program's own tool. An empty archive or a
// nonzero exit code throws, which stops the test during set-up.
void KestroMachine::BuildQuoteFile(const fs::path& work, const TestGroup& group) {
  const std::vector<kestrova::testing::ArchiveEntry> entries = ArchiveEntriesOf(group);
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
    // The item's text is the group's title; the name that SelectGroup and the file paths use is
    // under Qt::UserRole.
    names.push_back(window.Groups()->item(row)->data(Qt::UserRole).toString().toStdString());
  }
  return names;
}

void ExpectInstrumentListsOfSettings(KestroWindow& window, const fs::path& settingsFile,
                                     const std::vector<std::string>& groups) {
  db::TDISQLite3Database settings;
  // The empty key opens only settings that are not encrypted, so this check cannot follow
  // EncryptSettings.
  ASSERT_TRUE(db::OpenSettingsForReading(settings, settingsFile.string(), ""));
  for (const std::string& group : groups) {
    ASSERT_TRUE(window.SelectGroup(group)) << group;
    QTreeWidget* list = window.Instruments();
    db::TSQLiteTable rows(
        settings, "SELECT PLK, FN, R7, R8, R9, R10 FROM Indeks WHERE GRP = ? ORDER BY Lp", {group});
    // Equal counts are required before the loop, since topLevelItem(i) gives null past the end of
    // the list.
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
  // A line "a<tab>b" gives two fields. A final newline adds no line, while a blank line gives an
  // entry with no fields, which the field count in ExpectChartOfDump rejects.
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
  // Two empty results would be equal, so an empty dump fails here rather than passing unnoticed.
  ASSERT_FALSE(dump.empty());
  ASSERT_EQ(points.size(), dump.size());
  const QuoteSeries& series = window.Chart()->Series();
  EXPECT_EQ(series.kind == db::RecordKind::Extended, extended);
  for (size_t i = 0; i < points.size(); ++i) {
    // Date and quote make 2 fields, and an extended record adds 4 for 6. The check comes first
    // because the lines below index up to field 5.
    ASSERT_EQ(dump[i].size(), extended ? 6u : 2u);
    EXPECT_EQ(base::DataNaTekst(points[i].x()), dump[i][0]);
    // The dump is text, so the point is formatted with four decimals before comparing: 4.5 becomes
    // "4.5000".
    EXPECT_EQ(QString::number(points[i].y(), 'f', 4).toStdString(), dump[i][1]);
    if (extended) {
      for (int v = 1; v < 5; ++v) {
        // The fields are shifted by one against the values: values[1] is compared with field 2,
        // and values[4] with field 5.
        EXPECT_EQ(std::to_string(series.days[i].values[v]), dump[i][1 + v]);
      }
    }
  }
}

void KestroMachine::EncryptSettings() {
  db::TDISQLite3Database settings;
  const std::string key = db::KluczBazy(install::InstallationSettings::OfThisProgram());
  // The existing file is opened with the installation's key, and a false result becomes an
  // exception. Afterwards opening it with an empty key fails, as
  // ReadsAnEncryptedSettingsDatabaseWithoutChangingIt checks.
  if (!db::OtworzUstawienia(settings, SettingsFile().string(), key,
                            [](const std::string&) { return std::string("1"); })) {
    throw std::runtime_error("cannot encrypt " + SettingsFile().string());
  }
  settings.Close();
}

}  // namespace kestrova::kestro::testing
