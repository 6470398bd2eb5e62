#include "install/shell_integration.h"

#include "base/file_utils.h"
#include "base/messages.h"
#include "install/install_layout.h"
#include "install/install_run.h"
#include "install/registry_access.h"
#include "platform/facilities.h"
#include "platform/file_attributes.h"
#include "platform/registry.h"
#include "platform/shell_links.h"
#include "platform/system_clock.h"

namespace kestrova::install {
namespace {

namespace pf = kestrova::platform;
using pf::RootKey;

constexpr const char* kShellFoldersKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders";
constexpr const char* kQuickLaunch = "\\Microsoft\\Internet Explorer\\Quick Launch";

// The shell folders one hive names; a folder that cannot be resolved is empty.
struct ShellFolders {
  std::string desktop;
  std::string quickLaunch;
  std::string startMenu;
  std::string programGroup;  // ends with "\"
};

// Keeps "unknown" distinct from a real path: without the test, an empty folder plus "\Kestrova\"
// would become a path at the root of the drive.
std::string Below(const std::string& folder, const std::string& rest) {
  return folder.empty() ? std::string() : folder + rest;
}

ShellFolders FoldersOf(ShellScope which) {
  const bool common = which == ShellScope::Common;
  ShellFolders f;
  f.desktop = FolderPowloki(which, common ? "Common Desktop" : "Desktop");
  f.quickLaunch = Below(FolderPowloki(which, common ? "Common AppData" : "AppData"), kQuickLaunch);
  f.startMenu = FolderPowloki(which, common ? "Common Start Menu" : "Start Menu");
  f.programGroup =
      Below(FolderPowloki(which, common ? "Common Programs" : "Programs"), "\\Kestrova\\");
  return f;
}

// A folder value that is missing would put the file at the root of the
// drive; nothing is saved or deleted there.
void DeleteIn(const std::string& folder, const std::string& file) {
  if (!folder.empty()) pf::DeleteFileW(folder + "\\" + file);
}

// FOLDER must come without a trailing "\" and NAME without ".lnk", as both are added here.
void SaveIn(const pf::ShellLink& link, const std::string& folder, const std::string& name) {
  if (folder.empty()) return;
  if (pf::ShellLinks* links = pf::Os().shellLinks) links->Save(link, folder + "\\" + name + ".lnk");
}

void Beep() {
  if (pf::SystemClock* clock = pf::Os().clock) clock->Beep();
}

void WriteString(RootKey root, const std::string& key, const std::string& name,
                 const std::string& text) {
  TheRegistry().WriteValue(root, key, name, pf::RegistryValue::String(text));
}

void CreateKey(RootKey root, const std::string& key) { TheRegistry().CreateKey(root, key); }

// A path as one word of a command line.
std::string Quoted(const std::string& path) { return "\"" + path + "\""; }

void RegisterType(const std::string& program, const std::string& extension, const std::string& type,
                  const std::string& description) {
  CreateKey(RootKey::ClassesRoot, extension);
  WriteString(RootKey::ClassesRoot, extension, "", type);
  for (const char* sub :
       {"", "\\DefaultIcon", "\\shell", "\\shell\\open\\command", "\\shell\\play\\command"}) {
    CreateKey(RootKey::ClassesRoot, type + sub);
  }
  WriteString(RootKey::ClassesRoot, type, "", description);
  // The program and the document are quoted: unquoted, a path with blanks
  // lets Windows run a shorter program ("C:\\Program.exe") and splits the
  // document's path into several arguments.
  const std::string command = Quoted(program) + " \"%1\"";
  WriteString(RootKey::ClassesRoot, type + "\\shell\\open\\command", "", command);
  WriteString(RootKey::ClassesRoot, type + "\\shell\\play\\command", "", command);
  WriteString(RootKey::ClassesRoot, type + "\\DefaultIcon", "", program + ",0");
}

void RemoveShortcuts(const ShellFolders& f, const std::string& programsRoot) {
  DeleteIn(f.desktop, "Kestrova.lnk");
  DeleteIn(f.quickLaunch, "Kestrova.lnk");
  DeleteIn(f.startMenu, "Kestrova.lnk");
  // PROGRAMSROOT is the folder that programGroup was built from, so this return also keeps
  // UsunKatalog below from being handed a bare "\" as the parent.
  if (f.programGroup.empty()) return;
  for (const char* name :
       {"Kestrova.lnk", "Aktualizator Danych.lnk", "Licencja.lnk", "Usuń Kestrova.lnk"}) {
    pf::DeleteFileW(f.programGroup + name);
  }
  base::UsunKatalog(programsRoot + "\\", "Kestrova");
}

}  // namespace

std::string FolderPowloki(ShellScope which, const std::string& name) {
  try {
    // No registry at all raises too, and gives no folder either.
    pf::Registry& registry = TheRegistry();
    RootKey root = which == ShellScope::Common ? RootKey::LocalMachine : RootKey::CurrentUser;
    return pf::ReadString(registry, root, kShellFoldersKey, name).value_or(std::string());
  } catch (const pf::RegistryError&) {
    return {};
  }
}

void UtworzSkrot(InstallRun& run, const std::string& target, const std::string& name, bool main) {
  const InstallationChoices& choices = run.choices;
  const std::string path = choices.katalogExe + target;
  const pf::ShellLink link{path, path.substr(0, path.find_last_of('\\') + 1)};

  const ShellFolders common = FoldersOf(ShellScope::Common);
  const std::string userQuickLaunch =
      Below(FolderPowloki(ShellScope::User, "AppData"), kQuickLaunch);

  if (!common.programGroup.empty() && choices.cbstart &&
      !pf::DirectoryExists(common.programGroup)) {
    pf::CreateDir(common.programGroup);
  }
  if (main) {
    for (const char* old : {"Orlavinum.lnk", "Kestro.lnk"}) {
      DeleteIn(common.desktop, old);
      DeleteIn(common.quickLaunch, old);
      DeleteIn(common.startMenu, old);
    }
    if (choices.cbpulpit) {
      run.status.Append("Tworzenie skrótu na Pulpicie");
      SaveIn(link, common.desktop, name);
    }
    if (choices.cbfast) {
      run.status.Append("Tworzenie skrótu na pasku Internet Explorera");
      SaveIn(link, common.quickLaunch, name);
      SaveIn(link, userQuickLaunch, name);
    }
    if (choices.cbstart) {
      run.status.Append("Tworzenie skrótu w Menu Start");
      SaveIn(link, common.startMenu, name);
    }
  }
  if (choices.cbstart && !common.programGroup.empty()) {
    SaveIn(link, common.programGroup.substr(0, common.programGroup.size() - 1), name);
  }
}

void RejestrujRozszerzenie(const std::string& katalogExe) {
  const std::string program = katalogExe + "Kestro.exe";
  // One try covers both types: an error in the first leaves the second unregistered.
  try {
    RegisterType(program, ".kvi", "Kestrova_Portfel", base::ExpandLineBreaks("Kestrova Portfel"));
    RegisterType(program, ".kvs", "Kestrova_Strategia",
                 base::ExpandLineBreaks("Kestrova Strategia"));
  } catch (const pf::RegistryError&) {
    // What was written stays; the installed program still opens its files.
  }
}

void ZapiszWpisDeinstalacji(const InstallRun& run) {
  const InstallationChoices& choices = run.choices;
  try {
    WriteString(RootKey::LocalMachine, kUninstallEntryKey, "DisplayName", "Kestrova PRO");
    WriteString(RootKey::LocalMachine, kUninstallEntryKey, "UninstallString",
                run.locations.backup + "Kestrova_Install.exe UNINSTALL");
    WriteString(RootKey::LocalMachine, kUninstallEntryKey, "Publisher", "Norvik");
    WriteString(RootKey::LocalMachine, kUninstallEntryKey, "URLInfoAbout",
                run.settings.productSite);
    WriteString(RootKey::LocalMachine, kUninstallEntryKey, "InstallLocation", choices.katalogExe);
    WriteString(RootKey::LocalMachine, kUninstallEntryKey, "DisplayIcon",
                choices.katalogExe + "Kestro.exe,0");
  } catch (const pf::RegistryError&) {
    Beep();
  }
}

void ZapiszAutostart(const std::string& katalogExe) {
  try {
    // Quoted, so that Windows never runs a shorter program at logon.
    WriteString(RootKey::LocalMachine, kAutostartKey, "AktKestro",
                Quoted(katalogExe + "Aktualizator.exe") + " SLEEP");
  } catch (const pf::RegistryError&) {
    Beep();
  }
}

void UsunSkroty() {
  RemoveShortcuts(FoldersOf(ShellScope::Common),
                  FolderPowloki(ShellScope::Common, "Common Programs"));
  RemoveShortcuts(FoldersOf(ShellScope::User), FolderPowloki(ShellScope::User, "Programs"));
}

}  // namespace kestrova::install
