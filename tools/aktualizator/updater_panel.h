// What the updater's window shows, with no window toolkit: a heading (the
// update running, ended or still to come), every ticked group by its
// caption with its state and tone, the bytes of the archive arriving, the
// time and result of the last update and the time of the next one. The
// updater fills it; each window toolkit only draws it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "tools/aktualizator/group_board.h"
#include "tools/aktualizator/update_round.h"

namespace kestrova::aktualizator {

/// How a group's state is coloured: plain, good (green) or bad (red).
enum class LineTone { Plain, Good, Bad };

/// One group of the list: its caption and its state's text.
struct PanelLine {
  std::string caption;
  std::string status;
  LineTone tone = LineTone::Plain;
};

/// The bytes bar: shown while an archive arrives, with the share received
/// in thousandths when the server told its size, moving without a share
/// otherwise.
struct PanelBar {
  bool visible = false;
  bool sized = false;
  int permille = 0;
};

class UpdaterPanel {
 public:
  /// The board the running update fills.
  GroupBoard& Board() { return board_; }
  const GroupBoard& Board() const { return board_; }

  /// An update is running.
  void ShowBusy();
  /// Reads the board again; false when it did not change.
  bool Refresh();
  /// The update ended with RESULT; NEXT_MS > 0 names the wait until the next one.
  void ShowResult(const RoundResult& result, long long nextMs);
  /// Waiting for the first update, MS away.
  void ShowWaiting(long long ms);
  /// The groups ticked for the updates, listed as waiting until the first
  /// one and named by their captions (as the setup's data page named them).
  void ShowTicked(const std::vector<TickedGroup>& groups);

  const std::string& Heading() const { return heading_; }
  const std::string& LastRound() const { return last_; }
  const std::string& NextRound() const { return next_; }
  const std::vector<PanelLine>& Lines() const { return lines_; }
  const PanelBar& Bar() const { return bar_; }
  /// Grows whenever the lines were read again, so that a view rebuilds its
  /// list only then.
  int LinesVersion() const { return linesVersion_; }

 private:
  void ReadLines();

  GroupBoard board_;
  /// The caption of each group name.
  std::map<std::string, std::string> captions_;
  int shownVersion_ = -1;
  int linesVersion_ = 0;
  std::string heading_;
  std::string last_ = "Ostatnia aktualizacja: jeszcze się nie odbyła";
  std::string next_;
  std::vector<PanelLine> lines_;
  PanelBar bar_;
};

/// The text the window and the standard output show for RESULT.
std::string ResultText(const RoundResult& result);

}  // namespace kestrova::aktualizator
