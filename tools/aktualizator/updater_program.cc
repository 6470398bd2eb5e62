#include "tools/aktualizator/updater_program.h"

#include <cstdlib>
#include <iostream>
#include <optional>
#include <utility>

#include "db/sqlite_engine.h"
#include "install/data_directory.h"
#include "install/installation_settings.h"
#include "logs/download_log.h"
#include "net/curl_library.h"
#include "platform/display.h"
#include "platform/instance_lock.h"
#include "platform/machine_windows.h"
#include "platform/main_thread.h"
#include "platform/time_zone.h"
#include "tools/aktualizator/run_mode.h"
#include "tools/aktualizator/update_round.h"
#include "tools/aktualizator/updater_course.h"

namespace kestrova::aktualizator {

int RunUpdater(const std::vector<std::string>& args, const FrontMaker& makeFront) {
  platform::SettleLocalTimeZone();
  // The libraries' own start-ups, made before any connection, request or
  // thread and kept until every one of them has ended.
  const net::CurlLibrary curl;
  const db::SqliteEngine engine;
  const std::optional<RunMode> mode = RunModeFromArguments(args);
  if (!mode) {
    std::cerr << "Aktualizator: nieznany parametr; dozwolone \" SLEEP_OFF\" lub SLEEP\n";
    return kExitUsage;
  }
  std::optional<platform::InstanceLock> lock = platform::InstanceLock::TryAcquire("Aktualizator");
  if (!lock) {
    std::cerr << "Aktualizator: program już działa\n";
    return kExitAlreadyRunning;
  }
  const std::string dataDir = install::DataDirectory().value_or(std::string());
  if (dataDir.empty()) {
    std::cerr << "Aktualizator: nieznany folder danych programu\n";
    return kExitFailed;
  }

  // The installation's settings beside this program (the data server, its
  // authorities, the pass phrase), read once at the start.
  install::InstallationSettings installation = install::InstallationSettings::OfThisProgram();
  if (!installation.problem.empty()) {
    std::cerr << "Aktualizator: " << installation.problem << "\n";
    // Started at logon nobody sees the message: the reason is also kept as
    // the failure line of a download log of its own.
    platform::QueuedMainThread here;
    logs::DownloadLog(dataDir + UpdaterLogFileName().substr(1), here)
        .Write("EXCEPT : " + installation.problem);
    return kExitFailed;
  }

  std::unique_ptr<UpdaterFront> front = makeFront(platform::HasDisplay());
  // The updater's window in the machine's window table, with a display or
  // without one: the setup and the removal find and close the updater by it
  // also when it runs headless. A window of that class shown is that entry
  // itself.
  platform::WindowRegistration registration;
  if (!front->View() || !front->WindowIsOfTheClass()) {
    registration = platform::WindowRegistration::Register(kUpdaterWindowClass);
  }

  UpdaterCourse course(*mode, dataDir, std::move(installation), front->Loop(), front->View());
  course.Begin();
  const int code = front->Run();
  if (course.RoundRunning()) {
    // Closed in the middle of an update: end without waiting for the group
    // in hand. Its data.db is replaced whole or not at all, so the old file
    // stays until a later update.
    std::cout.flush();
    std::_Exit(code);
  }
  return code;
}

}  // namespace kestrova::aktualizator
