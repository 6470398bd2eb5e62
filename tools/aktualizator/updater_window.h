// The updater's window, where a display exists: what it is doing and how
// the last update ended. The setup finds it by its class "TAktualizator"
// and closes it before it replaces the program.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include "tools/aktualizator/update_round.h"

namespace kestrova::aktualizator {

class UpdaterWindow : public QWidget {
  Q_OBJECT

 public:
  UpdaterWindow();
  /// An update is running.
  void ShowBusy();
  /// The update ended with RESULT; NEXT_MS > 0 names the wait until the next one.
  void ShowResult(const RoundResult& result, long long nextMs);
  /// Waiting for the first update.
  void ShowWaiting(long long ms);

 private:
  QLabel* status_;
  QProgressBar* busy_;
};

/// The text the window and the standard output show for RESULT.
std::string ResultText(const RoundResult& result);

}  // namespace kestrova::aktualizator
