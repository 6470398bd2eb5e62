#include "install/setup_files.h"

#include <cerrno>
#include <optional>
#include <system_error>

#include "base/file_utils.h"
#include "install/archive_extract.h"
#include "install/install_layout.h"
#include "install/install_run.h"
#include "logs/install_log.h"
#include "platform/facilities.h"
#include "platform/file_attributes.h"
#include "platform/file_system.h"
#include "platform/host_file.h"
#include "platform/machine.h"
#include "platform/replace_file.h"
#include "platform/resources.h"
#include "platform/user_interaction.h"

namespace kestrova::install {
namespace {

namespace pf = kestrova::platform;

// The old files of the installation directory, in the order they go.
struct OldFile {
  const char* name;
  const char* statusLine;  // nullptr: none
  bool keptInRepairMode;
};
constexpr OldFile kOldFiles[] = {
    {"Aktualizator.exe", "Usuwanie starej wesji aktualizatora", false},
    {"AktKVSRV.exe", "Usuwanie starej wesji aktualizatora", false},
    {"Kestro.exe", nullptr, true},
    {"ssleay32.dll", "Usuwanie starej bibloteki", false},
    {"libeay32.dll", "Usuwanie starej bibloteki", false},
    {"Uninstall.exe", "Usuwanie starej bibloteki", false},
    {"Licencja.txt", "Usuwanie starej bibloteki", false},
};

// Copies the running setup program to the Windows path DST, replacing it.
// Raises InOutError as KopiujPlik does.
void CopyRunningSetup(const std::string& dst) {
  std::optional<pf::NativePath> self = pf::RunningExecutable();
  if (!self) throw base::InOutError("Nie można odczytać programu instalacyjnego", ENOENT);
  errno = 0;
  const std::optional<std::string> bytes = pf::ReadWholeFile(*self);
  if (!bytes) {
    throw base::InOutError("Nie można odczytać " + pf::PathText(*self), errno ? errno : EIO);
  }
  std::error_code error;
  pf::ReplacementFile copy;
  const std::string& content = *bytes;
  if (!copy.Begin(pf::HostPath(dst), 0755, error, false) ||
      !copy.File().WriteAll(content.data(), content.size(), error) || !copy.Commit(error)) {
    throw base::InOutError("Nie można zapisać " + dst + ": " + error.message(), error.value());
  }
}

// Writes the resource NAME as the file PATH (a Windows path), replacing it;
// ERROR tells why it could not be written.
bool SaveResource(const char* name, const std::string& path, std::error_code& error) {
  std::optional<std::string_view> bytes = pf::FindResource(name);
  if (!bytes) {
    error = std::make_error_code(std::errc::no_such_file_or_directory);
    return false;
  }
  return pf::ReplaceFileWith(pf::HostPath(path), *bytes, error);
}

bool SaveResource(const char* name, const std::string& path) {
  std::error_code error;
  return SaveResource(name, path, error);
}

// The licence could not be written into the installation directory DIR:
// nothing else of the program can be written there either. The setup goes
// on, and says which folder refused and why.
void ReportLicenceNotWritten(const std::string& dir, const std::string& path,
                             const std::error_code& error, logs::InstallLog* log) {
  const std::string cause = error ? error.message() : std::string("nieznana przyczyna");
  logs::DopiszLog(log, "Nie zapisałem ! - " + path);
  if (pf::UserInteraction* user = pf::Os().user) {
    user->ShowMessage(pf::MessageKind::Error, "Setup",
                      "Nie można zapisać plików programu w katalogu instalacji " + dir + " (" +
                          cause +
                          ").\rWybierz inny katalog instalacji albo nadaj prawo zapisu w tym "
                          "katalogu i uruchom instalację ponownie.");
  }
}

}  // namespace

bool UsunStarePliki(InstallRun& run) {
  const InstallationChoices& choices = run.choices;
  const std::string copy = run.locations.backup + kSetupCopyName;
  if (!run.state.RepairMode) {
    if (pf::FileExists(copy)) {
      run.status.Append("Usuwanie starej wersji instalacyjnej");
      pf::DeleteFileW(copy);
    }
    run.status.Append("Tworzenie kopii instalatora");
    CopyRunningSetup(copy);
  }
  try {
    for (const OldFile& old : kOldFiles) {
      if (old.keptInRepairMode && run.state.RepairMode) continue;
      const std::string path = choices.katalogExe + old.name;
      if (!pf::FileExists(path)) continue;
      if (old.statusLine) run.status.Append(old.statusLine);
      pf::DeleteFileW(path);  // a file that stays is met by the later steps
    }
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

void ZapiszPortfele(const InstallLocations& at, logs::InstallLog* log) {
  SaveResource("PRZY", at.dataDir + "Settings\\portfele.db");
  // The user's own portfolios are never replaced; a missing per-user
  // Settings folder is not created.
  const std::string own = GetUserPath(log) + "\\Kestrova\\Settings\\portfele.db";
  if (!pf::FileExists(own)) SaveResource("PRZY", own);
}

void ZapiszPlikiZasobow(const std::string& dir, StatusList& status, logs::InstallLog* log) {
  status.Append("Kopiowanie treści licencji ---> licencja.txt");
  std::error_code error;
  if (!SaveResource("LICE", dir + "Licencja.txt", error)) {
    ReportLicenceNotWritten(dir, dir + "Licencja.txt", error, log);
  }
  status.Append("Kopiowanie Narzedzi Deinstalatora ---> Uninstall.exe");
  status.Append("Kopiowanie Narzedzi Autoaktualizatora ---> Aktualizator.exe");
  if (std::optional<std::string_view> archive = pf::FindResource("SRVC")) {
    ExtractArchive(*archive, dir);  // a failure leaves the old state for the later steps
  }
}

}  // namespace kestrova::install
