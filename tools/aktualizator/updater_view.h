// The updater's window as the updater sees it, whatever toolkit draws it:
// the updater tells it what changed (a round begins, the board moved on, a
// round ended, the wait for the first one) and the view draws its panel.
// Closing the window ends the program; that is the view's loop's business
// (updater_front.h).
#pragma once

#include <string>
#include <vector>

#include "tools/aktualizator/updater_panel.h"

namespace kestrova::aktualizator {

/// The class of the updater's window, by which the setup and the removal
/// find it and close it before they replace or delete the program.
inline constexpr const char* kUpdaterWindowClass = "TAktualizatorKV";

class UpdaterView {
 public:
  virtual ~UpdaterView() = default;

  /// The board the running update fills.
  GroupBoard& Board() { return panel_.Board(); }
  const UpdaterPanel& Panel() const { return panel_; }

  /// An update is running.
  void ShowBusy() {
    panel_.ShowBusy();
    Draw();
  }
  /// Shows the board's state again when it changed.
  void Refresh() {
    if (panel_.Refresh()) Draw();
  }
  /// The update ended with RESULT; NEXT_MS > 0 names the wait until the next one.
  void ShowResult(const RoundResult& result, long long nextMs) {
    panel_.ShowResult(result, nextMs);
    Draw();
  }
  /// Waiting for the first update.
  void ShowWaiting(long long ms) {
    panel_.ShowWaiting(ms);
    Draw();
  }
  /// The groups ticked for the updates, shown as waiting until the first
  /// one and named by their captions.
  void ShowTicked(const std::vector<TickedGroup>& groups) {
    panel_.ShowTicked(groups);
    Draw();
  }

  /// Saves what the window shows now as the PNG picture FILE (a host path
  /// given by the person running it); false when it could not. A view that
  /// cannot take pictures says true, so that nobody waits for one.
  virtual bool SavePicture(const std::string& file) = 0;

 protected:
  /// Draws the panel as it is now.
  virtual void Draw() = 0;

 private:
  UpdaterPanel panel_;
};

}  // namespace kestrova::aktualizator
