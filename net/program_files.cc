#include "net/program_files.h"

#include <exception>
#include <stdexcept>

#include "base/messages.h"
#include "db/commit_on_exit.h"
#include "db/query_table.h"
#include "db/statements.h"
#include "logs/install_log.h"
#include "net/archive_merge.h"
#include "net/component_unpack.h"
#include "net/reply_digest.h"
#include "net/reply_rows.h"
#include "net/requests.h"
#include "platform/case_fold.h"
#include "platform/facilities.h"
#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/md5.h"
#include "platform/program_runner.h"
#include "platform/replace_file.h"
#include "platform/system_clock.h"
#include "platform/text_encoding.h"

namespace kestrova::net {
namespace {

constexpr int kAttempts = 4;

bool IsMd5Text(const std::string& text) {
  if (text.size() != 32) return false;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

std::string DownloadedDir(const WizardContext& context) { return context.dataDir + "Pobrane\\"; }

std::string Stem(const std::string& zip) {
  const std::size_t dot = zip.find('.');
  return dot == std::string::npos ? std::string() : zip.substr(0, dot);
}

// Step 4 of PobierzListePlikow: one FileVer row replaced, its statements in
// the install log.
void StoreFileRow(db::TDISQLite3Database& db, const std::vector<std::string>& row,
                  logs::InstallLog* log) {
  logs::DopiszLog(log, "Delete From FileVer Where Nazwa='" + row[0] + "'");
  db::WykonajSQL(db, "Delete From FileVer Where Nazwa=?1", {row[0]});
  const std::string date = TodayText();
  const std::string time = NowTimeText();
  logs::DopiszLog(log, "Insert Into FileVer (Wersja, ZIP, MD, Nazwa, Data, Godz) Values ('" +
                           row[3] + "', '" + row[2] + "', '" + row[1] + "', '" + row[0] + "', '" +
                           date + "', '" + time + "')");
  db::WykonajSQL(db,
                 "Insert Into FileVer (Wersja, ZIP, MD, Nazwa, Data, Godz) "
                 "Values (?1, ?2, ?3, ?4, ?5, ?6)",
                 {row[3], row[2], row[1], row[0], date, time});
}

void RecordDownload(db::TDISQLite3Database& db, const std::string& zip) {
  db::WykonajSQL(db, "Delete From Pobrane Where Plik=?1", {zip});
  db::WykonajSQL(db, "Insert Into Pobrane (Plik, Data, Godz) Values (?1, ?2, ?3)",
                 {zip, TodayText(), NowTimeText()});
}

// The wizard's transfer progress handlers on the progress bar; none in
// repair mode.
TransferProgress WizardProgress(const WizardContext& context) {
  TransferProgress handlers;
  if (!context.progress) return handlers;
  DownloadProgress* progress = context.progress;
  handlers.workBegin = [progress](int64_t total) {
    if (total > 0) progress->SetProgressMax(static_cast<int32_t>(total));
  };
  handlers.work = [progress, pump = context.connection.eventPump](int64_t received) {
    progress->SetProgressPosition(static_cast<int32_t>(received));
    if (pump) pump();
  };
  return handlers;
}

// One attempt of PobierzZip: the archive's bytes, or nullopt.
std::optional<std::string> DownloadArchive(const WizardContext& context, const std::string& zip,
                                           const std::string& expected,
                                           const TransferProgress& progress) {
  MultipartForm form;
  form.Add("ID", "NRID").Add("FILE", Stem(zip)).Add("c", "c");
  const std::string work = context.dataDir + zip;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    if (PobierzDoPliku(context.connection.host, kComponentPath, form, work,
                       context.connection.useProxy, context.connection, progress) == "0") {
      continue;
    }
    std::optional<std::string> bytes = platform::ReadWholeFile(platform::HostPath(work));
    if (!bytes || bytes->empty()) continue;
    // A damaged or foreign archive is never kept or unpacked.
    if (IsMd5Text(expected) &&
        !platform::EqualsIgnoreCase(platform::Md5HexUpper(*bytes), expected)) {
      continue;
    }
    return bytes;
  }
  return std::nullopt;
}

void RemoveWorkCopy(const WizardContext& context, const std::string& zip) {
  platform::RemoveFile(platform::HostPath(context.dataDir + zip));
}

// Steps 4 to 6 of SprawdzPliki for one FileVer row.
void CheckFile(const WizardContext& context, db::TSQLiteTable& row, bool fetchNow,
               std::vector<std::string>& needed) {
  const std::string name = row.FieldAsString("Nazwa");
  const std::string md = row.FieldAsString("MD");
  const std::string zip = row.FieldAsString("ZIP");
  const std::string version = row.FieldAsString("Wersja");
  if (context.diagnosticMode && name == "Aktualizator.exe") {
    platform::Os().clock->Beep();
    return;
  }
  if (md == "0") return;
  if (!IsSafeEntryName(name) || !IsSafeGroupName(zip)) {
    logs::DopiszLog(context.installLog, "Niedozwolona nazwa pliku : " + name + " " + zip);
    return;
  }
  const std::string target = TargetDirectory(context, name);
  const std::string file = target + name;
  std::string program = "install.exe";
  if (platform::PathExists(platform::HostPath(file))) {
    const std::string md5 = MD5Pliku(file);
    if (md5.empty() || platform::EqualsIgnoreCase(md5, md)) return;
    program = "update.exe";
  }
  const std::string kept = IsMd5Text(version) ? DownloadedDir(context) + version : std::string();
  if (!kept.empty() && RozpakujZPobranych(context, target, kept, zip, version)) return;
  if (!fetchNow) {
    needed.push_back(zip);
    return;
  }
  if (!PobierzZip(context, target, zip, version) || version != "1") return;
  // The installer program is started only when the file it came with is
  // the one the list names.
  if (!platform::EqualsIgnoreCase(MD5Pliku(file), md)) return;
  platform::Os().programs->ShellOpen(context.dataDir + program, "\"" + context.dataDir + "\"", "",
                                     platform::ShowState::Normal);
}

}  // namespace

std::string MD5Pliku(const std::string& windowsPath) {
  const platform::NativePath host = platform::HostPath(windowsPath);
  if (!platform::PathExists(host)) return "1";
  return platform::Md5HexOfHostFile(host).value_or("");
}

std::string TargetDirectory(const WizardContext& context, const std::string& name) {
  const std::string folded = platform::FoldCase(name);
  if (folded.find(".exe") != std::string::npos || folded.find("licencja") != std::string::npos) {
    return context.installDir;
  }
  return context.dataDir;
}

bool PobierzListePlikow(const WizardContext& context) {
  std::string kept;
  bool arrived = false;
  for (int attempt = 0; attempt < kAttempts && !arrived; ++attempt) {
    MultipartForm form;
    form.Add("Beta", "0").Add("c", "c");
    std::string reply;
    NET_PobierzForm(context.connection.host, kFileListPath, form, false, reply, context.connection,
                    context.installLog, kFileListBound);
    kept = std::string(KeptReply(reply));
    arrived = SprawdzMD5(platform::Utf8ToCp1250(kept), 0);
  }
  if (!arrived) return false;
  try {
    const std::size_t cr = kept.find('\r');
    const std::string rows = cr == std::string::npos ? kept : kept.substr(cr + 1);
    if (rows.rfind("MSG", 0) == 0) return true;
    ReplyRows files;
    ParseGroupList(rows, files);
    // The list's rows are stored in one transaction: one flush, however
    // long the list.
    {
      db::CommitOnExit transaction(*context.db);
      for (const auto& row : files) {
        if (row.size() < 4) continue;
        StoreFileRow(*context.db, row, context.installLog);
      }
    }
    return true;
  } catch (const std::exception& e) {
    logs::DopiszLog(context.installLog, std::string("PobierzListePlikow : ") + e.what());
    return false;
  }
}

void SprawdzPliki(const WizardContext& context, bool fetchNow, std::vector<std::string>& needed) {
  try {
    db::TSQLiteTable rows(*context.db, "Select * From FileVer");
    for (; !rows.Eof(); rows.Next()) CheckFile(context, rows, fetchNow, needed);
  } catch (const std::exception&) {
    // An error ends the walk; the rows after it wait for the next one.
  }
}

bool RozpakujZPobranych(const WizardContext& context, const std::string& target,
                        const std::string& kept, const std::string& zip,
                        const std::string& expected) {
  (void)context;
  (void)zip;
  // The copy is read once, so the bytes checked are the bytes unpacked.
  std::optional<std::string> bytes = platform::ReadWholeFile(platform::HostPath(kept));
  if (!bytes || !platform::EqualsIgnoreCase(platform::Md5HexUpper(*bytes), expected)) return false;
  UnpackComponent(*bytes, target);
  return true;
}

bool PobierzZip(const WizardContext& context, const std::string& target, const std::string& zip,
                const std::string& expected) {
  DownloadProgress* progress = context.progress;
  const bool showing = progress != nullptr;
  bool result = false;
  try {
    if (showing) {
      if (!progress->AnimateRow(zip)) return false;
      progress->SetRowStatus(zip, base::ExpandLineBreaks("Pobieram..."));
      progress->StartDownloadTimer();
    }
    if (!IsSafeGroupName(zip)) throw std::runtime_error("Niedozwolona nazwa archiwum " + zip);
    std::optional<std::string> bytes =
        DownloadArchive(context, zip, expected, WizardProgress(context));
    if (!bytes) {
      RemoveWorkCopy(context, zip);
      if (showing) progress->FinishRow(zip, false);
      return false;
    }
    std::error_code ec;
    platform::EnsureDirectory(platform::HostPath(DownloadedDir(context)));
    platform::ReplaceFileWith(
        platform::HostPath(DownloadedDir(context) + platform::Md5HexUpper(*bytes)), *bytes, ec);
    if (showing) {
      progress->SetRowStatus(zip, base::ExpandLineBreaks("Dekompresja..."));
      progress->RepaintRows();
    }
    try {
      UnpackComponent(*bytes, target);
      if (showing) progress->FinishRow(zip, true);
      result = true;
    } catch (const std::exception&) {
      RemoveWorkCopy(context, zip);
      if (showing) progress->FinishRow(zip, false);
      throw;
    }
    RemoveWorkCopy(context, zip);
    RecordDownload(*context.db, zip);
  } catch (const std::exception& e) {
    logs::DopiszLog(context.installLog, "PobierzZip " + zip + " : " + e.what());
  }
  return result;
}

}  // namespace kestrova::net
