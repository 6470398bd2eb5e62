// What makes the installed product visible to the desktop shell: the
// shortcuts on the desktop, in Quick Launch, in the Start menu and in the
// program group, the document types ".kvi" and ".kvs", the entry in the list
// of installed programs and the data updater's start at logon; and the
// removal of the shortcuts. Main thread only; the writers read the run's
// choices, locations and settings. None reports a failure.
#pragma once

#include <string>

namespace kestrova::install {

struct InstallRun;

enum class ShellScope { Common, User };

/// The "Shell Folders" value NAME of the machine-wide (Common) or the
/// current user's hive; empty when it is missing or cannot be read.
std::string FolderPowloki(ShellScope which, const std::string& name);

/// Saves one shortcut to RUN's installation directory + TARGET (working
/// directory: the installation directory) as NAME + ".lnk" in the folders
/// the ticks choose: the program group for "w menu start"; with MAIN also
/// the desktop ("na pulpicie"), both Quick Launch folders ("na pasku
/// szybkiego uruchamiania") and the Start menu ("w menu start"), after the
/// shortcuts of earlier products there are deleted, with RUN's status lines.
/// Failed saves are ignored.
void UtworzSkrot(InstallRun& run, const std::string& target, const std::string& name, bool main);

/// The document types ".kvi" (Kestrova_Portfel) and ".kvs"
/// (Kestrova_Strategia), opened by KATALOG_EXE + "Kestro.exe". An error ends
/// it silently; what was written stays.
void RejestrujRozszerzenie(const std::string& katalogExe);

/// The uninstall entry "...\Uninstall\Kestrova" of the machine-wide hive.
/// An error beeps once and ends it.
void ZapiszWpisDeinstalacji(const InstallRun& run);

/// The Run value "AktKestro" (data updater at logon) of the machine-wide
/// hive, for KATALOG_EXE + "Aktualizator.exe". An error beeps once.
void ZapiszAutostart(const std::string& katalogExe);

/// Deletes the product's shortcuts and both program groups (common and
/// per-user, with whatever they hold). Failures are ignored; a shell folder
/// that cannot be resolved is left alone.
void UsunSkroty();

/// Key paths the shell integration writes and the uninstaller removes.
inline constexpr const char* kUninstallEntryKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kestrova";
inline constexpr const char* kOrlavinUninstallEntryKey =
    "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Orlavin";
inline constexpr const char* kAutostartKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

}  // namespace kestrova::install
