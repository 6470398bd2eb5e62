// The updater's course, with no window toolkit: in the mode " SLEEP_OFF"
// one round of the worker and the end of the program with its exit code;
// in the mode "SLEEP" a wait, a round, and again after ReCheckInterval,
// until the program is ended. Before each round the Log folder is kept
// within its bound. The window, where there is one, follows every step.
#pragma once

#include <memory>
#include <string>

#include "install/installation_settings.h"
#include "platform/main_thread.h"
#include "tools/aktualizator/run_mode.h"
#include "tools/aktualizator/update_round.h"
#include "tools/aktualizator/updater_front.h"

namespace kestrova::aktualizator {

/// The exit code of a round in which some ticked group was not updated.
inline constexpr int kExitFailed = 1;

class UpdaterCourse {
 public:
  /// VIEW may be null (headless). LOOP and VIEW outlive the course.
  UpdaterCourse(RunMode mode, std::string dataDir, install::InstallationSettings installation,
                UpdaterLoop& loop, UpdaterView* view);
  ~UpdaterCourse();

  /// Starts the course on the loop's thread; the loop then drives it.
  void Begin();
  bool RoundRunning() const { return round_ != nullptr; }

 private:
  void ShowTickedGroups();
  void StartRound();
  void Poll();
  bool Downloading() const;
  bool Picture(const char* name);

  RunMode mode_;
  std::string dataDir_;
  install::InstallationSettings installation_;
  UpdaterLoop& loop_;
  UpdaterView* view_;
  platform::QueuedMainThread mainThread_;
  std::unique_ptr<UpdateRound> round_;
  bool pictured_ = false;
  bool picturedAfter_ = false;
};

}  // namespace kestrova::aktualizator
