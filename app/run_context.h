// One run of the setup: what lives as long as the run and is shared by its
// steps. The program makes one in main() and passes it down; a test makes
// one per case, so nothing of one run leaks into the next. What the process
// has only once, the platform's facilities (platform::Os()), stays outside.
#pragma once

#include <functional>
#include <utility>

#include "db/sqlite_connection.h"
#include "install/install_run.h"
#include "logs/install_log.h"
#include "net/cookie_store.h"
#include "platform/run_incidents.h"

namespace kestrova::app {

struct RunContext {
  explicit RunContext(install::InstallationSettings settings = {}) {
    install.settings = std::move(settings);
  }
  RunContext(const RunContext&) = delete;
  RunContext& operator=(const RunContext&) = delete;

  /// The settings, the wizard's choices, the locations, the status list and
  /// what the run set aside.
  install::InstallRun install;
  /// What went wrong on the machine during the run (a locked registry hive,
  /// a full disk): the machine's writers report here while the run lives.
  platform::RunIncidents incidents;
  /// The install log, which names the incidents; the steps write to it.
  logs::InstallLog log{&incidents};
  /// The wizard's settings.db connection: opened by PrzygotujBaze, closed
  /// when the download has ended.
  db::TDISQLite3Database database;
  /// The cookie store both threads' requests share (CookieManager).
  net::CookieStore cookies;
  /// What the wizard's requests call while they wait (the Qt wizard plugs
  /// its event processing in); empty without a window.
  std::function<void()> eventPump;

 private:
  platform::ScopedRunIncidents incidentsBinding_{incidents};
};

}  // namespace kestrova::app
