// Aktualizator.exe, the data updater of Kestrova PRO: brings the groups
// ticked in LstGrp up to date with the downloader worker and its group loop.
//   Aktualizator.exe " SLEEP_OFF"   update once now and end (exit code 0
//                                   only when every ticked group was updated)
//   Aktualizator.exe SLEEP          wait, update, and repeat every
//                                   ReCheckInterval until ended
// One copy runs at a time: a second one ends at once with exit code 3. With
// a display it shows a small window of class "TAktualizatorKV"; without one it
// runs headless. KESTROVA_UPDATER_PICTURES=DIR saves the window as
// DIR/aktualizator-w-trakcie.png while the first archive arrives and as
// DIR/aktualizator-po-aktualizacji.png after the first update (pictures for
// the manual).
#include <QApplication>
#include <QCoreApplication>
#include <QPixmap>
#include <QTimer>
#include <chrono>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/sqlite_engine.h"
#include "install/data_directory.h"
#include "install/installation_settings.h"
#include "logs/download_log.h"
#include "net/curl_library.h"
#include "platform/display.h"
#include "platform/environment.h"
#include "platform/instance_lock.h"
#include "platform/machine_windows.h"
#include "platform/main_thread.h"
#include "tools/aktualizator/log_folder_bound.h"
#include "tools/aktualizator/run_mode.h"
#include "tools/aktualizator/update_round.h"
#include "tools/aktualizator/updater_window.h"

namespace {

using namespace kestrova::aktualizator;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitAlreadyRunning = 3;
// How often the main thread looks at a running round besides when the worker
// hands over a step. Between rounds nothing is looked at.
constexpr std::chrono::milliseconds kPollInterval{5};

// The updater's course: rounds of the worker, driven by the event loop.
class Updater {
 public:
  Updater(RunMode mode, std::string dataDir, kestrova::install::InstallationSettings installation,
          UpdaterWindow* window)
      : mode_(mode),
        dataDir_(std::move(dataDir)),
        installation_(std::move(installation)),
        window_(window) {}

  void Begin() {
    QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
    poll_.setInterval(kPollInterval);
    // A step the worker hands over (a line of its log, its connection, its
    // end) is served at once rather than at the next look: the worker waits
    // for each.
    mainThread_.SetWakeUp([this] {
      QMetaObject::invokeMethod(
          &poll_, [this] { Poll(); }, Qt::QueuedConnection);
    });
    ShowTickedGroups();
    if (mode_ == RunMode::Once) {
      StartRound();
      return;
    }
    const auto wait = EffectiveWait(kStartDelay);
    if (window_) window_->ShowWaiting(wait.count());
    QTimer::singleShot(wait, [this] { StartRound(); });
  }

  bool RoundRunning() const { return round_ != nullptr; }

 private:
  // The window names the ticked groups as the setup's data page did, and
  // lists them as waiting until the first update.
  void ShowTickedGroups() {
    if (!window_) return;
    window_->ShowTicked(
        TickedGroupsOf(dataDir_, UpdaterSettings(dataDir_, installation_).databaseKey));
  }

  void StartRound() {
    // The Log folder stays within its bound, with room for this round's log.
    MakeRoomForALog(dataDir_ + "Log\\", std::chrono::system_clock::now());
    ShowTickedGroups();
    round_ = std::make_unique<UpdateRound>(dataDir_, installation_, mainThread_,
                                           window_ ? &window_->Board() : nullptr);
    round_->Start();
    poll_.start();
    if (window_) window_->ShowBusy();
  }

  void Poll() {
    if (!round_) return;
    const bool ended = round_->Poll();
    if (window_) {
      window_->Refresh();
      if (!pictured_ && Downloading()) {
        pictured_ = Picture("aktualizator-w-trakcie.png");
      }
    }
    if (!ended) return;
    const RoundResult result = round_->Result();
    round_.reset();
    poll_.stop();
    std::cout << ResultText(result) << std::endl;
    if (mode_ == RunMode::Once) {
      QCoreApplication::exit(result.Succeeded() ? 0 : kExitFailed);
      return;
    }
    const auto wait = EffectiveWait(std::chrono::milliseconds(result.reCheckInterval));
    if (window_) {
      window_->ShowResult(result, wait.count());
      if (!picturedAfter_) picturedAfter_ = Picture("aktualizator-po-aktualizacji.png");
    }
    QTimer::singleShot(wait, [this] { StartRound(); });
  }

  // Some group's archive is arriving and part of it is in.
  bool Downloading() const {
    for (const GroupLine& line : window_->Board().Lines()) {
      if (line.state == GroupState::Downloading && line.received > 0) return true;
    }
    return false;
  }

  bool Picture(const char* name) {
    const std::optional<std::string> dir =
        kestrova::platform::EnvironmentValue("KESTROVA_UPDATER_PICTURES");
    if (!dir) return true;
    QCoreApplication::processEvents();
    return window_->grab().save(QString::fromStdString(*dir) + "/" + name, "PNG");
  }

  RunMode mode_;
  std::string dataDir_;
  kestrova::install::InstallationSettings installation_;
  UpdaterWindow* window_;
  kestrova::platform::QueuedMainThread mainThread_;
  std::unique_ptr<UpdateRound> round_;
  QTimer poll_;
  bool pictured_ = false;
  bool picturedAfter_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  // The libraries' own start-ups, made before any connection, request or
  // thread and kept until every one of them has ended.
  const kestrova::net::CurlLibrary curl;
  const kestrova::db::SqliteEngine engine;
  const std::vector<std::string> args(argv + 1, argv + argc);
  const std::optional<RunMode> mode = RunModeFromArguments(args);
  if (!mode) {
    std::cerr << "Aktualizator: nieznany parametr; dozwolone \" SLEEP_OFF\" lub SLEEP\n";
    return kExitUsage;
  }
  std::optional<kestrova::platform::InstanceLock> lock =
      kestrova::platform::InstanceLock::TryAcquire("Aktualizator");
  if (!lock) {
    std::cerr << "Aktualizator: program już działa\n";
    return kExitAlreadyRunning;
  }
  const std::string dataDir = kestrova::install::DataDirectory().value_or(std::string());
  if (dataDir.empty()) {
    std::cerr << "Aktualizator: nieznany folder danych programu\n";
    return kExitFailed;
  }

  // The installation's settings beside this program (the data server, its
  // authorities, the pass phrase), read once at the start.
  kestrova::install::InstallationSettings installation =
      kestrova::install::InstallationSettings::OfThisProgram();
  if (!installation.problem.empty()) {
    std::cerr << "Aktualizator: " << installation.problem << "\n";
    // Started at logon nobody sees the message: the reason is also kept as
    // the failure line of a download log of its own.
    kestrova::platform::QueuedMainThread here;
    kestrova::logs::DownloadLog(dataDir + UpdaterLogFileName().substr(1), here)
        .Write("EXCEPT : " + installation.problem);
    return kExitFailed;
  }

  // The updater's window in the machine's window table, with a display or
  // without one: the setup and the removal find and close the updater by it
  // also when it runs headless.
  const kestrova::platform::WindowRegistration registration =
      kestrova::platform::WindowRegistration::Register(kUpdaterWindowClass);
  const bool withWindow =
      kestrova::platform::HasDisplay() || kestrova::platform::EnvironmentHas("QT_QPA_PLATFORM");
  std::unique_ptr<QCoreApplication> app;
  std::unique_ptr<UpdaterWindow> window;
  if (withWindow) {
    // The class part of the window's WM_CLASS, by which the setup closes it.
    QCoreApplication::setApplicationName(QString::fromLatin1(kUpdaterWindowClass));
    auto gui = std::make_unique<QApplication>(argc, argv);
    gui->setQuitOnLastWindowClosed(true);
    app = std::move(gui);
    window = std::make_unique<UpdaterWindow>();
    window->show();
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }

  Updater updater(*mode, dataDir, std::move(installation), window.get());
  updater.Begin();
  const int code = app->exec();
  if (updater.RoundRunning()) {
    // Closed in the middle of an update: end without waiting for the group
    // in hand. Its data.db is replaced whole or not at all, so the old file
    // stays until a later update.
    std::cout.flush();
    std::_Exit(code);
  }
  return code;
}
