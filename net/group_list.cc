#include "net/group_list.h"

#include <exception>

#include "db/commit_on_exit.h"
#include "db/query_table.h"
#include "db/statements.h"
#include "install/registry_settings.h"
#include "logs/install_log.h"
#include "net/archive_merge.h"
#include "net/reply_digest.h"
#include "net/reply_rows.h"
#include "net/requests.h"
#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/run_incidents.h"

namespace kestrova::net {
namespace {

constexpr int kAttempts = 4;
constexpr std::size_t kGroupFields = 15;

// The columns of a group row, in the order the server sends them.
constexpr const char* kGroupColumns[kGroupFields] = {
    "Lp", "Name", "ChngDT", "ChngTI", "DateZP", "TimeZP", "Count", "G1",
    "G2", "G3",   "G4",     "G5",     "G6",     "G7",     "AnFund"};

// Everything after the first carriage return; the whole text when it has none.
std::string AfterFirstCr(const std::string& text) {
  std::size_t cr = text.find('\r');
  return cr == std::string::npos ? text : text.substr(cr + 1);
}

// Step 2: every known group is checked again by the next download; a group
// whose folder is missing is named in the log.
void MarkGroupsForChecking(const WizardContext& context) {
  db::TDISQLite3Database& db = *context.db;
  db::TSQLiteTable groups(db, "Select * From LstGrp order by Name ASC");
  if (groups.RowCount() == 0) return;
  db::CommitOnExit transaction(db);
  for (; !groups.Eof(); groups.Next()) {
    const std::string name = groups.FieldAsString("Name");
    if (IsSafeGroupName(name) &&
        !platform::IsDirectory(platform::HostPath(context.dataDir + "Data\\" + name))) {
      logs::DopiszLog(context.installLog, "Brak katalogu, wymuszam sprawdzenie : Data\\" + name);
    }
    db::WykonajSQL(db, "Update LstGrp SET NP=1, NZ=1 Where Name=?1", {name});
  }
}

// Step 4: up to four requests; the kept text of the first reply whose digest
// is valid, or nothing.
bool FetchGroupList(const WizardContext& context, std::string& kept) {
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    MultipartForm form;
    form.Add("c", "c");
    std::string reply;
    NET_PobierzForm(context.connection.host, kGroupListPath, form, false, reply, context.connection,
                    context.installLog, kGroupListBound);
    kept = std::string(KeptReply(reply));
    if (SprawdzMD5(kept, 0)) return true;
  }
  kept.clear();
  return false;
}

// Step 9b: one received group merged into LstGrp.
void MergeGroup(db::TDISQLite3Database& db, const std::vector<std::string>& row,
                logs::InstallLog* log) {
  const std::string& name = row[1];
  logs::DopiszLog(log, "Przerabiam : " + name);
  db::TSQLiteTable stored(db, "Select * From LstGrp Where Name=?1", {name});
  if (stored.RowCount() == 0) {
    logs::DopiszLog(log, "Nowa Inwestycja : " + name);
    db::WykonajSQL(db, "Insert Into LstGrp (Name, NI, NP, NZ, OnSRV) Values (?1, 1, 1, 1, 1)",
                   {name});
  } else {
    logs::DopiszLog(log, "Znalazlem w bazie : " + stored.FieldAsString("Name"));
    if (stored.FieldAsString("ChngDT") != row[2] || stored.FieldAsString("ChngTI") != row[3]) {
      logs::DopiszLog(log, "Rózne daty PRN " + name);
      db::WykonajSQL(db, "Update LstGrp SET NP=1, OnSRV=1 Where Name=?1", {name});
    }
    if (stored.FieldAsString("DateZP") != row[4] || stored.FieldAsString("TimeZP") != row[5]) {
      logs::DopiszLog(log, "Rózne daty ZIP " + name);
      db::WykonajSQL(db, "Update LstGrp SET NZ=1, OnSRV=1 Where Name=?1", {name});
    }
  }
  logs::DopiszLog(log, "Po petli");
  std::string sql = "Update LstGrp SET ";
  db::SqlParams params;
  for (std::size_t i = 0; i < kGroupFields; ++i) {
    sql += std::string(kGroupColumns[i]) + "=?" + std::to_string(i + 1) + ", ";
    params.push_back(row[i]);
  }
  sql += "OnSRV=1 Where Name=?" + std::to_string(kGroupFields + 1);
  params.push_back(name);
  db::WykonajSQL(db, sql, params);
}

// Step 9: the groups of the list's ROWS merged into LstGrp.
// The whole merge is one transaction: one flush for the list, however many
// groups the server sends; what was merged before a failure is kept.
void MergeGroups(db::TDISQLite3Database& db, const ReplyRows& rows, logs::InstallLog* log) {
  logs::DopiszLog(log, "Przepisalem STR do tablicy");
  db::CommitOnExit transaction(db);
  db::WykonajSQL(db, "Update LstGrp SET OnSrv=0");
  for (const auto& row : rows) {
    if (row.size() < kGroupFields) continue;
    MergeGroup(db, row, log);
  }
}

// Step 10: every group of LstGrp, in the order of its description.
void FillGroupList(const WizardContext& context, std::optional<OfferedGroups>* offered) {
  if (!offered) return;
  db::TSQLiteTable groups(*context.db, "Select * From LstGrp  order by G3");
  OfferedGroups list;
  for (; !groups.Eof(); groups.Next()) {
    list.push_back({groups.FieldAsString("Name"), groups.FieldAsString("G3")});
  }
  *offered = std::move(list);
}

}  // namespace

bool PobierzLstInw(const WizardContext& context, std::optional<OfferedGroups>* offered) {
  logs::DopiszLog(context.installLog, "PobierzLstInw");
  bool arrived = false;
  try {
    MarkGroupsForChecking(context);
    logs::DopiszLog(context.installLog, "sprawdzona baza");
    std::string reply;
    arrived = FetchGroupList(context, reply);
    if (!arrived) return false;
    install::ZapiszUstawienie("LastUpdate_Data", TodayText());
    install::ZapiszUstawienie("LastUpdate_Time", NowTimeText());
    logs::DopiszLog(context.installLog, "MD5 - OK (PobierzLstInw) ");

    const std::string rows = AfterFirstCr(AfterFirstCr(reply));
    if (rows.rfind("MSG", 0) == 0) return true;  // a server message: nothing changes
    if (ReplyRows groups; ParseGroupList(rows, groups))
      MergeGroups(*context.db, groups, context.installLog);
    FillGroupList(context, offered);
    return true;
  } catch (const std::exception& e) {
    logs::DopiszLog(context.installLog,
                    std::string("Błąd podczas pobierania listy inwestycji : ") + e.what());
    return arrived;
  }
}

std::string GroupListFailureMessage(const std::string& productSite,
                                    const platform::RunIncidents& incidents) {
  if (incidents.Happened(platform::Incident::DiskFull)) return kDiskFullMessage;
  return "Wystąpiły problemy w połączeniu internetowym.\rOdwiedź stronę " + productSite +
         ", pobierz najnowszą wersję programu i spróbuj ponownie.";
}

void CopyLinkedDates(db::TDISQLite3Database& db) {
  db::TSQLiteTable linked(db, "Select Lp, G7 From Indeks Where G7<>''");
  for (; !linked.Eof(); linked.Next()) {
    db::WykonajSQL(db,
                   "Update Indeks SET R9=(Select R9 From Indeks Where Lp=?2 limit 1), "
                   "R10=(Select R10 From Indeks Where Lp=?2 limit 1) Where Lp=?1",
                   {linked.FieldAsString("Lp"), linked.FieldAsString("G7")});
  }
}

}  // namespace kestrova::net
