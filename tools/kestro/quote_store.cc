/*
 * Answers the viewer's questions from two sources: the settings database for the lists and a
 * group's data.db for the quotes. Open has to succeed before Groups, Instruments and Parent, which
 * query db_. Quotes and QuoteFilePath need only dataDir_, and Quotes opens its file anew on each
 * call. A group's name ties the sources together, being both the GRP value in Indeks and the
 * folder name.
 */
#include "tools/kestro/quote_store.h"

#include <system_error>

#include "db/database_key.h"
#include "db/query_table.h"
#include "db/received_archive.h"
#include "db/settings_database.h"
#include "db/settings_location.h"
#include "install/installation_settings.h"
#include "platform/machine.h"

namespace kestrova::kestro {

bool QuoteStore::Open(std::string& error) {
  const std::string settings = db::DownloaderSettingsPath(dataDir_);
  const install::InstallationSettings installation = install::InstallationSettings::OfThisProgram();
  // The key is derived from these settings, so a problem in them ends the opening before the
  // database is touched.
  if (!installation.problem.empty()) {
    error = installation.problem;
    return false;
  }
  const std::string key = db::KluczBazy(installation);
  return db::OpenSettingsForReading(db_, platform::PathText(platform::HostPath(settings)), key,
                                    &error);
}

std::vector<GroupRow> QuoteStore::Groups() {
  std::vector<GroupRow> groups;
  db::TSQLiteTable table(db_, "SELECT Name, G3 FROM LstGrp ORDER BY G3, Name");
  for (; !table.Eof(); table.Next()) {
    GroupRow row;
    row.name = table.FieldAsString("Name");
    row.title = table.FieldAsString("G3");
    // A row without a name has no folder to look in; one whose file is absent is dropped next, so
    // the caller's count covers only groups with a quote file.
    if (row.name.empty()) continue;
    if (!platform::IsRegularFile(QuoteFilePath(row.name))) continue;
    row.extended = db::RecordKindOfGroup(row.name) == db::RecordKind::Extended;
    groups.push_back(std::move(row));
  }
  return groups;
}

std::vector<InstrumentRow> QuoteStore::Instruments(const std::string& group) {
  std::vector<InstrumentRow> instruments;
  // The group is bound to the placeholder, so a quote mark in its name cannot break the statement.
  // The cast sorts Lp as a number, 2 before 10, where text would put 10 first; NRId settles equal
  // values.
  db::TSQLiteTable table(db_,
                         "SELECT PLK, FN, R7, R8, R9, R10, G7 FROM Indeks WHERE GRP = ? "
                         "ORDER BY CAST(Lp AS INTEGER), NRId",
                         {group});
  for (; !table.Eof(); table.Next()) {
    InstrumentRow row;
    row.number = db::InstrumentNumber(table.FieldAsString("PLK"));
    row.name = table.FieldAsString("FN");
    row.lastValue = table.FieldAsString("R7");
    row.change = table.FieldAsString("R8");
    row.firstDate = table.FieldAsString("R9");
    row.lastDate = table.FieldAsString("R10");
    row.parentLp = db::InstrumentNumber(table.FieldAsString("G7"));
    instruments.push_back(std::move(row));
  }
  return instruments;
}

std::optional<ParentInstrument> QuoteStore::Parent(int32_t lp) {
  if (lp <= 0) return std::nullopt;
  db::TSQLiteTable table(db_, "SELECT GRP, PLK, FN FROM Indeks WHERE Lp = ? LIMIT 1",
                         {std::to_string(lp)});
  if (table.Eof()) return std::nullopt;
  ParentInstrument parent;
  parent.group = table.FieldAsString("GRP");
  parent.number = db::InstrumentNumber(table.FieldAsString("PLK"));
  parent.name = table.FieldAsString("FN");
  return parent;
}

platform::NativePath QuoteStore::QuoteFilePath(const std::string& group) const {
  // Relies on dataDir_ ending with a backslash: "C:\K\" and group "A" give "C:\K\Data\A\data.db",
  // which HostPath then converts.
  return platform::HostPath(dataDir_ + "Data\\" + group + "\\data.db");
}

std::optional<QuoteSeries> QuoteStore::Quotes(const std::string& group, int32_t number,
                                              std::string& error) const {
  db::QuoteFileReader file;
  if (!file.Open(QuoteFilePath(group), error)) return std::nullopt;
  const std::optional<db::RecordKind> kind = file.KindFromSize();
  if (!kind) {
    error = "the size of " + platform::PathText(QuoteFilePath(group)) + " fits no quote file";
    return std::nullopt;
  }
  // Numbers below 2 are not looked up and end as a missing instrument, including the 0 an
  // InstrumentRow starts with.
  const std::optional<uint32_t> entry = number > 1 ? file.FindEntry(number) : std::nullopt;
  if (!entry) {
    error = "no quotes of instrument " + std::to_string(number);
    return std::nullopt;
  }
  QuoteSeries series;
  series.kind = *kind;
  // The list may be empty: an entry without days is still a result, unlike a missing entry.
  series.days = file.Days(*kind, *entry);
  return series;
}

}  // namespace kestrova::kestro
