#include "tools/aktualizator/updater_course.h"

#include <chrono>
#include <iostream>
#include <optional>
#include <utility>

#include "db/database_key.h"
#include "platform/environment.h"
#include "tools/aktualizator/log_folder_bound.h"

namespace kestrova::aktualizator {
namespace {

// How often the loop looks at a running round besides when the worker hands
// over a step. Between rounds nothing is looked at.
constexpr std::chrono::milliseconds kPollInterval{5};

}  // namespace

UpdaterCourse::UpdaterCourse(RunMode mode, std::string dataDir,
                             install::InstallationSettings installation, UpdaterLoop& loop,
                             UpdaterView* view)
    : mode_(mode),
      dataDir_(std::move(dataDir)),
      installation_(std::move(installation)),
      loop_(loop),
      view_(view) {}

UpdaterCourse::~UpdaterCourse() = default;

void UpdaterCourse::Begin() {
  // A step the worker hands over (a line of its log, its connection, its
  // end) is served at once rather than at the next look: the worker waits
  // for each.
  mainThread_.SetWakeUp([this] { loop_.Wake([this] { Poll(); }); });
  ShowTickedGroups();
  if (mode_ == RunMode::Once) {
    StartRound();
    return;
  }
  const auto wait = EffectiveWait(kStartDelay);
  if (view_) view_->ShowWaiting(wait.count());
  loop_.After(wait, [this] { StartRound(); });
}

// The window names the ticked groups as the setup's data page did, and
// lists them as waiting until the first update.
void UpdaterCourse::ShowTickedGroups() {
  if (!view_) return;
  // Only the database key is needed: the worker's settings would claim a
  // download log of their own.
  view_->ShowTicked(TickedGroupsOf(dataDir_, db::KluczBazy(installation_)));
}

void UpdaterCourse::StartRound() {
  // The Log folder stays within its bound, with room for this round's log.
  MakeRoomForALog(dataDir_ + "Log\\", std::chrono::system_clock::now());
  ShowTickedGroups();
  round_ = std::make_unique<UpdateRound>(dataDir_, installation_, mainThread_,
                                         view_ ? &view_->Board() : nullptr);
  round_->Start();
  loop_.Repeat(kPollInterval, [this] { Poll(); });
  if (view_) view_->ShowBusy();
}

void UpdaterCourse::Poll() {
  if (!round_) return;
  const bool ended = round_->Poll();
  if (view_) {
    view_->Refresh();
    if (!pictured_ && Downloading()) pictured_ = Picture("aktualizator-w-trakcie.png");
  }
  if (!ended) return;
  const RoundResult result = round_->Result();
  round_.reset();
  loop_.StopRepeating();
  std::cout << ResultText(result) << std::endl;
  if (mode_ == RunMode::Once) {
    loop_.Exit(result.Succeeded() ? 0 : kExitFailed);
    return;
  }
  const auto wait = EffectiveWait(std::chrono::milliseconds(result.reCheckInterval));
  if (view_) {
    view_->ShowResult(result, wait.count());
    if (!picturedAfter_) picturedAfter_ = Picture("aktualizator-po-aktualizacji.png");
  }
  loop_.After(wait, [this] { StartRound(); });
}

// Some group's archive is arriving and part of it is in.
bool UpdaterCourse::Downloading() const {
  for (const GroupLine& line : view_->Board().Lines()) {
    if (line.state == GroupState::Downloading && line.received > 0) return true;
  }
  return false;
}

// KESTROVA_UPDATER_PICTURES=DIR: the window saved as DIR/NAME (pictures for
// the manual).
bool UpdaterCourse::Picture(const char* name) {
  const std::optional<std::string> dir = platform::EnvironmentValue("KESTROVA_UPDATER_PICTURES");
  if (!dir) return true;
  return view_->SavePicture(*dir + "/" + name);
}

}  // namespace kestrova::aktualizator
