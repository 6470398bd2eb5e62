// The product key "SOFTWARE\Norvik\Kestrova\" that the setup and the
// installed program share, in the machine-wide and the per-user hive, and
// the downloader's read of the current user's Windows settings key.
#pragma once

#include <string>

namespace kestrova::logs {
class InstallLog;
class WorkerLog;
}  // namespace kestrova::logs

namespace kestrova::install {

/// The product key, in both hives.
inline constexpr const char* kProductKey = "SOFTWARE\\Norvik\\Kestrova\\";

/// The string value NAME of KEY in the machine-wide hive; empty when the key
/// or the value is missing. When the hive cannot be read (or the value is
/// not a string) writes "Bląd odczytu danych z rejestru" to the install log
/// LOG (may be null) and gives an empty text.
std::string CzytajUstawienie(const std::string& key, const std::string& name,
                             logs::InstallLog* log);

/// Writes the string value NAME of the machine-wide product key, creating
/// the key. A write that cannot be made is not reported; a raised error
/// beeps once.
void ZapiszUstawienie(const std::string& name, const std::string& text);

/// ZapiszUstawienie for the current user's product key.
void ZapiszUstawienieUzytkownika(const std::string& name, const std::string& text);

/// The downloader's read of the string value NAME of the current user's
/// key "SOFTWARE\Microsoft\Windows\CurrentVersion" (created when missing),
/// as ANSI text (a character that Windows-1250 lacks becomes "?"). Empty
/// when the key cannot be opened or the value is missing; a failure is
/// logged to LOG (may be null) as "EXCEPT Line 1201: " + message, only when
/// the detailed log is on.
std::string CzytajRejestr(const std::string& name, logs::WorkerLog* log);

}  // namespace kestrova::install
