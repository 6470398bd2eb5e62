// The updater's window, where a display exists: every ticked group with its
// state (as the setup's download page shows them), the time and result of
// the last update and, in the repeating mode, the time of the next one.
// The setup and the removal find it by its class "TAktualizatorKV" and
// close it before they replace or delete the program.
#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QTreeWidget>
#include <QWidget>
#include <map>
#include <string>
#include <vector>

#include "tools/aktualizator/group_board.h"
#include "tools/aktualizator/update_round.h"

namespace kestrova::aktualizator {

/// The class part of the window's WM_CLASS.
inline constexpr const char* kUpdaterWindowClass = "TAktualizatorKV";

class UpdaterWindow : public QWidget {
  Q_OBJECT

 public:
  UpdaterWindow();
  /// The board the running update fills.
  GroupBoard& Board() { return board_; }
  /// An update is running.
  void ShowBusy();
  /// Shows the board's state again when it changed.
  void Refresh();
  /// The update ended with RESULT; NEXT_MS > 0 names the wait until the next one.
  void ShowResult(const RoundResult& result, long long nextMs);
  /// Waiting for the first update.
  void ShowWaiting(long long ms);
  /// The groups ticked for the updates, shown as waiting until the first
  /// one and named by their captions (as the setup's data page named them).
  void ShowTicked(const std::vector<TickedGroup>& groups);

  // What the window shows, for the tests.
  QTreeWidget* GroupList() const { return groups_; }
  QString LastRoundText() const { return last_->text(); }
  QString NextRoundText() const { return next_->text(); }
  QProgressBar* BytesBar() const { return bytes_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ShowLines();
  void KeepLinesWhole();

  GroupBoard board_;
  /// The caption of each group name.
  std::map<std::string, std::string> captions_;
  int shownVersion_ = -1;
  QLabel* heading_;
  QTreeWidget* groups_;
  QProgressBar* bytes_;
  QLabel* last_;
  QLabel* next_;
};

/// The text the window and the standard output show for RESULT.
std::string ResultText(const RoundResult& result);

}  // namespace kestrova::aktualizator
