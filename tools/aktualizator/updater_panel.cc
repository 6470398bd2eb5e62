/*
 * Turns the progress and outcome of an update into the texts, tones and bar share that a window
 * draws. Refresh and most of the Show functions take the group lines from the board through
 * ReadLines, which runs only when the board's version differs from the one last shown. Each
 * reading raises a second version, by which a view knows to rebuild its list. Nothing here draws,
 * so a caller has to redraw after a change.
 */
#include "tools/aktualizator/updater_panel.h"

#include <ctime>

#include "net/update_rule.h"
#include "platform/user_locale.h"

namespace kestrova::aktualizator {
namespace {

// The local time MS from now in the strftime LAYOUT.
std::string LocalTimeText(const char* layout, long long ms = 0) {
  std::tm at = platform::LocalNow();
  if (ms != 0) {
    // 90 s added at 23:59:00 make tm_sec 90, which mktime turns into 00:00:30 of the next day; the
    // -1 lets it work out whether daylight saving holds at that later time.
    at.tm_sec += static_cast<int>(ms / 1000);
    at.tm_isdst = -1;
    std::mktime(&at);  // carries the seconds over into the other fields
  }
  char text[64] = {};
  std::strftime(text, sizeof text, layout, &at);
  return text;
}

std::string NowText() { return LocalTimeText("%Y-%m-%d %H:%M:%S"); }

}  // namespace

std::string ResultText(const RoundResult& result) {
  int good = 0, unchanged = 0;
  for (const std::string& outcome : result.outcomes) {
    if (net::IsGoodOutcome(outcome)) ++good;
    if (outcome == net::kOutcomeUnchanged) ++unchanged;
  }
  if (!result.settingsRead) return "Nie można odczytać bazy ustawień.";
  if (result.ticked == 0) return "Brak grup zaznaczonych do aktualizacji.";
  std::string text =
      "Zaktualizowano grupy: " + std::to_string(good) + " z " + std::to_string(result.ticked);
  if (unchanged > 0) text += " (bez zmian: " + std::to_string(unchanged) + ")";
  return text + (result.Succeeded() ? "." : " – szczegóły w dzienniku " + result.logPath);
}

void UpdaterPanel::ShowBusy() {
  heading_ = "Aktualizacja rozpoczęta " + NowText();
  next_.clear();
  shownVersion_ = -1;
  Refresh();
}

bool UpdaterPanel::Refresh() {
  if (board_.Version() == shownVersion_) return false;
  // Noted before the lines are read: a change that comes in between leaves the board ahead of this
  // version, so the next Refresh reads it again.
  shownVersion_ = board_.Version();
  ReadLines();
  return true;
}

void UpdaterPanel::ReadLines() {
  lines_.clear();
  bool downloading = false;
  for (const GroupLine& line : board_.Lines()) {
    const auto caption = captions_.find(line.name);
    PanelLine shown;
    shown.caption =
        caption != captions_.end() && !caption->second.empty() ? caption->second : line.name;
    shown.status = StatusText(line);
    if (line.state == GroupState::Failed) shown.tone = LineTone::Bad;
    if (line.state == GroupState::Done || line.state == GroupState::UpToDate) {
      shown.tone = LineTone::Good;
    }
    lines_.push_back(shown);
    if (line.state == GroupState::Downloading) {
      downloading = true;
      bar_.sized = line.total > 0;
      // Multiplying first keeps the thousandths of whole numbers: 1500000 of 4000000 bytes give
      // 375.
      bar_.permille = bar_.sized ? static_cast<int>(line.received * 1000 / line.total) : 0;
    }
  }
  bar_.visible = downloading;
  ++linesVersion_;
}

void UpdaterPanel::ShowResult(const RoundResult& result, long long nextMs) {
  shownVersion_ = -1;
  Refresh();
  heading_ = "Aktualizacja zakończona";
  last_ = "Ostatnia aktualizacja: " + NowText() + " – " + ResultText(result);
  // Waits are rounded up, never down to nothing: 1 ms gives "1 s", 60000 ms "1 min" and 90000 ms
  // "2 min".
  if (nextMs > 0) {
    // Under a minute away it is told to the second.
    const std::string in = nextMs < 60000 ? std::to_string((nextMs + 999) / 1000) + " s"
                                          : std::to_string((nextMs + 59999) / 60000) + " min";
    next_ = "Następna aktualizacja: " + LocalTimeText("%H:%M:%S", nextMs) + " (za " + in + ")";
  } else {
    next_.clear();
  }
  // After Refresh, because ReadLines shows the bar again if a group still stands as downloading.
  bar_.visible = false;
}

void UpdaterPanel::ShowWaiting(long long ms) {
  heading_ = "Pierwsza aktualizacja za " + std::to_string((ms + 999) / 1000) + " s";
  next_ = "Następna aktualizacja: " + LocalTimeText("%H:%M:%S", ms);
  bar_.visible = false;
}

void UpdaterPanel::ShowTicked(const std::vector<TickedGroup>& groups) {
  std::vector<std::string> names;
  for (const TickedGroup& group : groups) {
    captions_[group.name] = group.caption;
    names.push_back(group.name);
  }
  // Before the first update every ticked group waits.
  if (board_.Lines().empty()) board_.Begin(names);
  // New captions do not move the board's version, so the reading is forced.
  shownVersion_ = -1;
  Refresh();
}

}  // namespace kestrova::aktualizator
