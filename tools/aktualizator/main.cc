// Aktualizator.exe, the data updater of Kestrova PRO: brings the groups
// ticked in LstGrp up to date with the downloader worker and its group loop.
//   Aktualizator.exe " SLEEP_OFF"   update once now and end (exit code 0
//                                   only when every ticked group was updated)
//   Aktualizator.exe SLEEP          wait, update, and repeat every
//                                   ReCheckInterval until ended
// One copy runs at a time: a second one ends at once with exit code 3. With
// a display it shows a small window of class "TAktualizator"; without one it
// runs headless.
#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/instance_lock.h"
#include "platform/main_thread.h"
#include "tools/aktualizator/run_mode.h"
#include "tools/aktualizator/update_round.h"
#include "tools/aktualizator/updater_window.h"

namespace {

using namespace kestrova::aktualizator;

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitAlreadyRunning = 3;
constexpr std::chrono::milliseconds kPollInterval{20};

// The updater's course: rounds of the worker, driven by the event loop.
class Updater {
 public:
  Updater(RunMode mode, std::string dataDir, UpdaterWindow* window)
      : mode_(mode), dataDir_(std::move(dataDir)), window_(window) {}

  void Begin() {
    QObject::connect(&poll_, &QTimer::timeout, [this] { Poll(); });
    poll_.start(kPollInterval);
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
  void StartRound() {
    if (window_) window_->ShowBusy();
    round_ = std::make_unique<UpdateRound>(dataDir_, mainThread_);
    round_->Start();
  }

  void Poll() {
    if (!round_ || !round_->Poll()) return;
    const RoundResult result = round_->Result();
    round_.reset();
    std::cout << ResultText(result) << std::endl;
    if (mode_ == RunMode::Once) {
      QCoreApplication::exit(result.Succeeded() ? 0 : kExitFailed);
      return;
    }
    const auto wait = EffectiveWait(std::chrono::milliseconds(result.reCheckInterval));
    if (window_) window_->ShowResult(result, wait.count());
    QTimer::singleShot(wait, [this] { StartRound(); });
  }

  RunMode mode_;
  std::string dataDir_;
  UpdaterWindow* window_;
  kestrova::platform::QueuedMainThread mainThread_;
  std::unique_ptr<UpdateRound> round_;
  QTimer poll_;
};

}  // namespace

int main(int argc, char** argv) {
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
  const std::string dataDir = DataDirectory();
  if (dataDir.empty()) {
    std::cerr << "Aktualizator: nieznany folder danych programu\n";
    return kExitFailed;
  }

  const bool withWindow =
      kestrova::platform::HasDisplay() || std::getenv("QT_QPA_PLATFORM") != nullptr;
  std::unique_ptr<QCoreApplication> app;
  std::unique_ptr<UpdaterWindow> window;
  if (withWindow) {
    // The class part of the window's WM_CLASS, by which the setup closes it.
    QCoreApplication::setApplicationName(QStringLiteral("TAktualizator"));
    auto gui = std::make_unique<QApplication>(argc, argv);
    gui->setQuitOnLastWindowClosed(true);
    app = std::move(gui);
    window = std::make_unique<UpdaterWindow>();
    window->show();
  } else {
    app = std::make_unique<QCoreApplication>(argc, argv);
  }

  Updater updater(*mode, dataDir, window.get());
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
