#include "install/set_aside.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "base/dates.h"
#include "install/registry_settings.h"
#include "logs/install_log.h"
#include "platform/case_fold.h"
#include "platform/file_attributes.h"
#include "platform/file_system.h"
#include "platform/machine.h"
#include "platform/replace_file.h"

namespace kestrova::install {
namespace {

namespace pf = kestrova::platform;

constexpr const char* kSettingsFile = "settings.db";
// SQLite's rollback journal: a hot one belongs to its database and goes
// where the database goes.
constexpr const char* kSettingsJournal = "settings.db-journal";
constexpr const char* kQuoteFile = "data.db";

// A folder path ending with "\".
std::string Folder(std::string path) {
  if (!path.empty() && path.back() != '\\') path += '\\';
  return path;
}

// The product key's "Katalog", counted only when longer than four
// characters, as the removal of the earlier version reads it.
std::optional<std::string> RecordedInstallDir(logs::InstallLog* log) {
  std::string dir = CzytajUstawienie(kProductKey, "Katalog", log);
  if (dir.size() <= 4) return std::nullopt;
  return Folder(dir);
}

// Makes the folder DIR and those of its parents that are missing.
void MakeFolders(const std::string& dir) {
  if (dir.empty() || pf::DirectoryExists(dir)) return;
  const std::size_t slash = dir.find_last_of('\\');
  if (slash != std::string::npos && slash > 2) MakeFolders(dir.substr(0, slash));
  pf::CreateDir(dir);
}

// Moves FROM to TO; the folders of TO are made when missing.
bool Move(const std::string& from, const std::string& to) {
  const std::size_t slash = to.find_last_of('\\');
  if (slash != std::string::npos) MakeFolders(to.substr(0, slash));
  return pf::MoveFileReplacing(from, to);
}

// The names of the subfolders of DIR.
std::vector<std::string> Subfolders(const std::string& dir) {
  std::vector<std::string> names;
  std::string path = dir;
  if (!path.empty() && path.back() == '\\') path.pop_back();
  if (auto entries = pf::ListDirectory(path)) {
    for (const pf::DirEntry& entry : *entries) {
      if (entry.attributes & pf::kAttrDirectory) names.push_back(entry.name);
    }
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A new folder in BACKUP for this run: "SetAside_<date digits>_<n>".
std::string NewFolder(const std::string& backup) {
  std::string date;
  for (char c : base::DataNaTekst(base::Today())) {
    if (c != '-') date += c;
  }
  for (int n = 1; n < 1000; ++n) {
    const std::string folder = backup + kSetAsidePrefix + date + "_" + std::to_string(n);
    if (pf::GetFileAttr(folder)) continue;
    if (pf::CreateDir(folder)) return folder + "\\";
  }
  return "";
}

// Sets FROM aside as TO. A link in FROM's place is not the product's file:
// it is named and left (the removal deletes the link, never what it points
// to). False, with the file named in the install log, when it cannot be
// moved (another volume, no rights).
bool SetAside(const std::string& from, const std::string& to, logs::InstallLog* log) {
  if (!pf::PlainFileExists(from)) {
    logs::DopiszLog(log, "Pomijam dowiązanie : " + from);
    return true;
  }
  if (Move(from, to)) return true;
  logs::DopiszLog(log, "Nie odłożyłem ! - " + from);
  return false;
}

// Moves the set-aside FROM back to TO, when FROM is a plain file (a link is
// not what this product set aside) and TO is reached without a link (the
// move stays where it is meant to go). The install log names what was not
// put back.
bool PutBack(const std::string& from, const std::string& to, logs::InstallLog* log) {
  if (pf::PlainFileExists(from) && !pf::PathThroughLink(to) && Move(from, to)) return true;
  logs::DopiszLog(log, "Nie przywróciłem ! - " + to);
  return false;
}

// One line of the install log for a part put back.
void LogPutBack(const std::string& what, logs::InstallLog* log) {
  logs::DopiszLog(log, "Przywrócono poprzednią wersję : " + what);
}

}  // namespace

bool SetAsideEarlierVersion(const std::string& dataDirArg, SetAsideRun& run,
                            logs::InstallLog* log) {
  run.folder.clear();
  const std::string dataDir = Folder(dataDirArg);
  const std::optional<std::string> installDir = RecordedInstallDir(log);
  if (!installDir || dataDir.size() <= 1) return true;
  const std::string backup = dataDir + "Backup\\";
  if (!pf::DirectoryExists(dataDir)) pf::CreateDir(dataDir.substr(0, dataDir.size() - 1));
  if (!pf::DirectoryExists(backup)) pf::CreateDir(backup.substr(0, backup.size() - 1));
  // A Backup that is a file or a link holds no set-aside folder of this
  // machine.
  const std::string folder =
      pf::DirectoryExists(backup) && !pf::PathThroughLink(backup) ? NewFolder(backup) : "";
  if (folder.empty()) {
    logs::DopiszLog(log, "Nie utworzyłem ! - " + backup + kSetAsidePrefix);
    return false;
  }
  // The installation directory is recorded before anything is moved, so
  // that a folder holding program files always says where they belong.
  std::error_code error;
  if (!pf::ReplaceFileWith(pf::HostPath(folder + kSetAsideDirFile), *installDir, error)) {
    pf::RemoveDir(folder.substr(0, folder.size() - 1));
    logs::DopiszLog(log, "Nie utworzyłem ! - " + folder + kSetAsideDirFile);
    return false;
  }
  logs::DopiszLog(log, "Odkładam poprzednią wersję do : " + folder);
  run.folder = folder;
  for (const char* name : kSetAsideProgramFiles) {
    if (pf::FileExists(*installDir + name) && !SetAside(*installDir + name, folder + name, log)) {
      return false;
    }
  }
  const std::string settings = dataDir + "Settings\\";
  // The journal first: a hot journal belongs to its database.
  for (const char* name : {kSettingsJournal, kSettingsFile}) {
    if (pf::FileExists(settings + name) && !SetAside(settings + name, folder + name, log))
      return false;
  }
  const std::string data = dataDir + "Data\\";
  for (const std::string& group : Subfolders(data)) {
    const std::string file = data + group + "\\" + kQuoteFile;
    if (pf::FileExists(file) &&
        !SetAside(file, folder + "Data\\" + group + "\\" + kQuoteFile, log)) {
      return false;
    }
  }
  return true;
}

std::vector<std::string> LeftoverSetAsideFolders(const std::string& dataDir) {
  const std::string backup = Folder(dataDir) + "Backup\\";
  std::vector<std::string> folders;
  for (const std::string& name : Subfolders(backup)) {
    if (name.rfind(kSetAsidePrefix, 0) == 0) folders.push_back(backup + name + "\\");
  }
  return folders;
}

std::string SetAsideInstallDir(const std::string& folder) {
  std::optional<std::string> text = pf::ReadWholeFile(pf::HostPath(folder + kSetAsideDirFile));
  if (!text || text->size() <= 4) return "";
  return Folder(*text);
}

std::vector<std::string> SetAsideProgramFiles(const std::string& folder) {
  std::vector<std::string> names;
  for (const char* name : kSetAsideProgramFiles) {
    if (pf::FileExists(folder + name)) names.push_back(name);
  }
  return names;
}

std::vector<std::string> SetAsideGroups(const std::string& folder) {
  std::vector<std::string> groups;
  for (const std::string& group : Subfolders(folder + "Data\\")) {
    if (pf::FileExists(folder + "Data\\" + group + "\\" + kQuoteFile)) groups.push_back(group);
  }
  return groups;
}

std::string SetAsideSettings(const std::string& folder) {
  return pf::FileExists(folder + kSettingsFile) ? folder + kSettingsFile : "";
}

bool IsProductInstallDir(const std::string& dirArg, const std::string& chosen,
                         logs::InstallLog* log) {
  const std::string dir = Folder(dirArg);
  // A drive-rooted folder path without empty, "." or ".." parts.
  if (dir.size() < 4 || dir[1] != ':' || dir[2] != '\\' || dir.find('/') != std::string::npos) {
    return false;
  }
  for (std::size_t start = 3; start < dir.size();) {
    const std::size_t end = dir.find('\\', start);  // the folder path ends with one
    const std::string part = dir.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  const std::optional<std::string> recorded = RecordedInstallDir(log);
  const bool named = (recorded && pf::EqualsIgnoreCase(*recorded, dir)) ||
                     (chosen.size() > 4 && pf::EqualsIgnoreCase(Folder(chosen), dir));
  return named && !pf::PathThroughLink(dir);
}

bool PutBackProgramFile(const std::string& folder, const std::string& name, logs::InstallLog* log) {
  const std::string installDir = SetAsideInstallDir(folder);
  if (installDir.empty()) return false;
  const std::string target = installDir + name;
  // A new copy that arrived in part is replaced by the whole earlier one.
  if (!PutBack(folder + name, target, log)) return false;
  LogPutBack(target, log);
  return true;
}

bool PutBackGroupFile(const std::string& folder, const std::string& dataDir,
                      const std::string& group, logs::InstallLog* log) {
  const std::string data = Folder(dataDir) + "Data\\";
  if (!pf::DirectoryExists(data)) pf::CreateDir(data.substr(0, data.size() - 1));
  const std::string target = data + group + "\\" + kQuoteFile;
  if (!PutBack(folder + "Data\\" + group + "\\" + kQuoteFile, target, log)) return false;
  pf::RemoveDir(folder + "Data\\" + group);
  LogPutBack(target, log);
  return true;
}

bool PutBackSettings(const std::string& folder, const std::string& dataDir, logs::InstallLog* log) {
  const std::string settings = Folder(dataDir) + "Settings\\";
  if (!pf::DirectoryExists(settings)) pf::CreateDir(settings.substr(0, settings.size() - 1));
  // The journal goes first: a database never stands beside a journal that
  // is not its own.
  if (!pf::PlainFileExists(folder + kSettingsFile) || pf::PathThroughLink(settings)) {
    logs::DopiszLog(log, "Nie przywróciłem ! - " + settings + kSettingsFile);
    return false;
  }
  pf::DeleteFileW(settings + kSettingsJournal);
  if (pf::FileExists(folder + kSettingsJournal)) {
    PutBack(folder + kSettingsJournal, settings + kSettingsJournal, log);
  }
  if (!PutBack(folder + kSettingsFile, settings + kSettingsFile, log)) return false;
  LogPutBack(settings + kSettingsFile, log);
  return true;
}

void DropProgramFile(const std::string& folder, const std::string& name) {
  pf::DeleteFileW(folder + name);
}

void DropGroupFile(const std::string& folder, const std::string& group) {
  pf::DeleteFileW(folder + "Data\\" + group + "\\" + kQuoteFile);
  pf::RemoveDir(folder + "Data\\" + group);
}

void DropSettings(const std::string& folder) {
  pf::DeleteFileW(folder + kSettingsFile);
  pf::DeleteFileW(folder + kSettingsJournal);
}

void PutBackProgramFiles(SetAsideRun& run, logs::InstallLog* log) {
  const std::string folder = run.folder;
  if (folder.empty()) return;
  const std::string installDir = SetAsideInstallDir(folder);
  for (const std::string& name : SetAsideProgramFiles(folder)) {
    if (!installDir.empty() && pf::FileExists(installDir + name)) {
      DropProgramFile(folder, name);
    } else if (PutBackProgramFile(folder, name, log)) {
      run.restored.programFiles.push_back(name);
    }
  }
  if (RemoveSetAsideFolderIfDone(folder)) run.folder.clear();
}

bool RemoveSetAsideFolderIfDone(const std::string& folder) {
  if (!SetAsideProgramFiles(folder).empty() || !SetAsideGroups(folder).empty() ||
      !SetAsideSettings(folder).empty()) {
    return false;
  }
  pf::DeleteFileW(folder + kSettingsJournal);
  for (const std::string& group : Subfolders(folder + "Data\\")) {
    pf::RemoveDir(folder + "Data\\" + group);
  }
  pf::RemoveDir(folder + "Data");
  pf::DeleteFileW(folder + kSetAsideDirFile);
  // A run killed while it recorded the installation directory left the
  // temporary file of that writing: it would keep the folder for ever.
  pf::RemoveStaleReplacements(pf::HostPath(folder + kSetAsideDirFile));
  return pf::RemoveDir(folder.substr(0, folder.size() - 1));
}

}  // namespace kestrova::install
