// The updater service "kVUpd_SVC" ("Aktualizator Kestrova PRO") on the
// service control manager: stopping, deleting, finding by display name and
// starting it, and the steps after the data download that start it or have
// it register itself. Failures are never reported: each routine carries on
// or gives its neutral result. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace kestrova::install {

inline constexpr const char* kServiceName = "kVUpd_SVC";
inline constexpr const char* kServiceDisplayName = "Aktualizator Kestrova PRO";
/// The program of the updater service, in the installation directory.
inline constexpr const char* kServiceProgram = "AktKVSRV.exe";
/// The command by which the service program registers itself, run in the
/// installation directory.
inline constexpr const char* kServiceRegistration = "cmd.exe /c AktKVSRV /install /silent";
/// The longest wait for a service to stop; a service still pending then
/// counts as not stopped.
inline constexpr uint32_t kServiceStopLimitMs = 30000;

/// Sends the stop control to service NAME and waits, as the service's wait
/// hints and check points say but at most kServiceStopLimitMs, for it to
/// stop. True when it ended in the stopped state; false at once when the
/// service does not exist.
bool Zatrzymajusluge(const std::string& name);

/// Stops and deletes service NAME; a service still running is marked and
/// disappears when it stops. Errors are ignored.
void UsunUsluge(const std::string& name);

/// The state (1 stopped ... 7 paused) of the Win32 service whose display
/// name equals DISPLAYNAME exactly, letter case included; 0 when there is
/// none or the manager cannot be opened with all rights.
int StanUslugi(const std::string& displayName);

/// Starts service NAME without arguments. Errors are ignored.
void UruchomUsluge(const std::string& name);

/// The steps after the data download that need no window: closes the
/// wizard's settings database connection (ZAMKNIJBAZE, may be empty), makes
/// the installation directory KATALOG_EXE the current directory, and starts the
/// registered updater service or, when none is registered, runs the
/// registration command without waiting for it.
void EndOfDownloadSteps(const std::string& katalogExe, const std::function<void()>& closeDatabase);

}  // namespace kestrova::install
