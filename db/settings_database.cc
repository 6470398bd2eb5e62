#include "db/settings_database.h"

#include <exception>
#include <optional>
#include <string_view>

#include "db/settings_schema.h"
#include "db/statements.h"
#include "logs/install_log.h"
#include "platform/facilities.h"
#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/user_interaction.h"

namespace kestrova::db {
namespace {

// The pragmas both connections set: no change counts, temporary tables in
// memory and a page cache of four million pages.
constexpr const char* kPragmas[] = {"PRAGMA count_changes=OFF;", "PRAGMA temp_store = MEMORY;",
                                    "PRAGMA cache_size = 4000000;"};
// SQLite knows only NORMAL and EXCLUSIVE and answers any other word with the
// mode in force, so the normal locking mode stays.
constexpr const char* kLockingPragma = "PRAGMA locking_mode=SHARED;";

// The path as the user knows it: the Windows path of a file on the machine.
std::string ShownPath(const std::string& hostFile) {
  return platform::Machine::Current().WindowsPath(
      platform::AbsolutePath(platform::PathFromText(hostFile)));
}

// True when HOST_FILE begins with the header of a plain SQLite database.
// An encrypted file begins with its random salt instead, so a plain file
// need not be probed with the key first: that probe could only fail, and
// deriving the key from it is the slowest part of opening.
bool HasPlainHeader(const std::string& hostFile) {
  static constexpr std::string_view kPlainHeader{"SQLite format 3\0", 16};
  const std::optional<std::string> start =
      platform::ReadFileStart(platform::PathFromText(hostFile), kPlainHeader.size());
  return start && *start == kPlainHeader;
}

void ShowError(const std::string& text) {
  if (platform::UserInteraction* user = platform::Os().user) {
    user->ShowMessage(platform::MessageKind::Error, kDatabaseErrorCaption, text);
  }
}

}  // namespace

bool PrzygotujBaze(TDISQLite3Database& db, const std::string& hostFile, logs::InstallLog* log,
                   std::string* error, SchemaCheck* check) {
  try {
    db.Close();
    db.SetPassword("");
    db.SetDatabaseName(hostFile);
    db.SetBusyTimeout(kInterfaceBusyTimeoutMs);
    if (platform::PathExists(platform::PathFromText(hostFile))) {
      db.Open();
    } else {
      db.CreateDatabase();
    }
  } catch (const LinkRefused& e) {
    logs::DopiszLog(log, "Nie otwieram dowiązania ! - " + ShownPath(hostFile));
    if (error) *error = e.what();
    return false;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }

  try {
    ListaTabel(db);
  } catch (const std::exception&) {
    // The interface thread's connection never uses a key: try plainly once
    // more before giving up.
    try {
      db.SetPassword("");
      db.Open();
      ListaTabel(db);
    } catch (const std::exception& e) {
      ShowError(std::string(e.what()) + "\r" + ShownPath(hostFile));
      if (error) *error = e.what();
      return false;
    }
  }

  try {
    for (const char* pragma : kPragmas) db.Execute(pragma);
    const SchemaCheck checked = SprawdzTabele(db, log);
    if (check) *check = checked;
    return true;
  } catch (const std::exception& e) {
    if (error) *error = e.what();
    return false;
  }
}

bool OtworzUstawienia(TDISQLite3Database& db, const std::string& hostFile, const std::string& key,
                      const RegistryTextReader& readWish) {
  const auto wantsEncryption = [&] { return readWish && readWish(kEncryptValue) == "1"; };
  try {
    db.Close();
    db.SetPassword("");
    db.SetDatabaseName(hostFile);
    if (!platform::PathExists(platform::PathFromText(hostFile))) db.CreateDatabase();
    // Without a key the file would silently stay plain whatever is wished.
    if (key.empty()) return false;
    db.SetPassword(key);
    db.Open();
  } catch (const std::exception&) {
    return false;
  }

  bool readable = false;
  bool keyedProbeDone = false;
  try {
    if (HasPlainHeader(hostFile)) {
      db.Close();  // a plain file: straight to the plain attempt
    } else if (downloader::ListaTabel(db)) {
      if (!wantsEncryption()) db.ChangePassword("");
      readable = true;
      keyedProbeDone = true;
    } else {
      db.Close();
    }
  } catch (const std::exception&) {
    // Falls through to the plain attempt with the connection as it is.
  }

  if (!keyedProbeDone) {
    try {
      db.SetPassword("");
      db.Open();
      if (downloader::ListaTabel(db)) {
        if (wantsEncryption()) db.ChangePassword(key);
        readable = true;
      }
    } catch (const std::exception&) {
      readable = false;
    }
  }

  try {
    db.SetBusyTimeout(kDownloaderBusyTimeoutMs);
    for (const char* pragma : kPragmas) downloader::WykonajSQL(db, pragma);
    downloader::WykonajSQL(db, kLockingPragma);
  } catch (const std::exception&) {
    return false;
  }
  return readable;
}

bool OpenSettingsForReading(TDISQLite3Database& db, const std::string& hostFile,
                            const std::string& key, std::string* error) {
  db.Close();
  db.SetDatabaseName(hostFile);
  db.SetBusyTimeout(kDownloaderBusyTimeoutMs);
  if (!platform::PathExists(platform::PathFromText(hostFile))) {
    if (error) *error = "no such file: " + ShownPath(hostFile);
    return false;
  }
  // The key first, as the encrypted file is the one a plain probe cannot
  // tell from a damaged one; then the plain file.
  std::string why;
  const bool plainFirst = HasPlainHeader(hostFile);
  for (const std::string& attempt :
       {plainFirst ? std::string() : key, plainFirst ? key : std::string()}) {
    try {
      db.Close();
      db.SetPassword(attempt);
      db.OpenForReading();
      if (downloader::ListaTabel(db)) return true;
      why = db.LastError();
    } catch (const DatabaseError& e) {
      why = e.what();
    }
  }
  db.Close();
  db.SetPassword("");
  if (error) *error = why.empty() ? "file is not a database" : why;
  return false;
}

}  // namespace kestrova::db
