/*
 * Works the download list through a window's row interface and implements an in-memory window that
 * records what it is told. The free functions find, animate and finish rows using only the
 * window's own calls, so they hold no state. The in-memory setters store the value and count a
 * change each time, even when the value is the same.
 */
#include "net/download_window.h"

#include "base/messages.h"
#include "platform/case_fold.h"

namespace kestrova::net {

void TimerPobierzTimer(DownloadWindow& window) {
  int row = window.AnimatedRow();
  // The stored row may be -1 or lie past the end of the list; such a tick changes nothing.
  if (row < 0 || row >= window.DownloadRowCount()) return;
  int icon = window.DownloadIcon(row);
  // Frames run from 3 to 25: 10 becomes 11, while 25 or an icon outside the frames becomes 3.
  window.SetDownloadIcon(row, icon >= kIconBusyFirst && icon < kIconBusyLast ? icon + 1
                                                                              : kIconBusyFirst);
}

int ZnajdzWiersz(const DownloadWindow& window, const std::string& name) {
  for (int row = 0; row < window.DownloadRowCount(); ++row) {
    if (platform::EqualsIgnoreCase(window.DownloadCaption(row), name)) return row;
  }
  return -1;
}

bool OznaczZakonczone(DownloadWindow& window, const std::string& name, bool ok) {
  for (int row = 0; row < window.DownloadRowCount(); ++row) {
    // Captions are compared exactly, unlike in ZnajdzWiersz, and only the first match is finished.
    // Without a match the timer is left running.
    if (window.DownloadCaption(row) != name) continue;
    window.StopTimerPobierz();
    window.SetDownloadIcon(row, ok ? kIconDone : kIconFailed);
    window.SetDownloadStatus(row, base::ExpandLineBreaks("Zakończono"));
    window.ScrollToDownloadRow(row);
    return true;
  }
  return false;
}

void MemoryDownloadWindow::ClearGroups() {
  groups.clear();
  ++changes;
}

void MemoryDownloadWindow::AddGroup(const std::string& name, const std::string& g3) {
  groups.push_back({name, g3, kIconUnticked});
  ++changes;
}

void MemoryDownloadWindow::SetGroupIcon(int row, int icon) {
  // A row outside the list, negative ones included, raises std::out_of_range before the change is
  // counted.
  groups.at(row).icon = icon;
  ++changes;
}

void MemoryDownloadWindow::AddDownloadRow(const std::string& caption, const std::string& status) {
  downloads.push_back({caption, status, kIconUnticked});
  ++changes;
}

void MemoryDownloadWindow::SetDownloadStatus(int row, const std::string& status) {
  downloads.at(row).text = status;
  ++changes;
}

void MemoryDownloadWindow::SetDownloadIcon(int row, int icon) {
  downloads.at(row).icon = icon;
  ++changes;
}

void MemoryDownloadWindow::ScrollToDownloadRow(int row) {
  scrolledTo = row;
  ++changes;
}

void MemoryDownloadWindow::SetAnimatedRow(int row) {
  // The row is stored unchecked; TimerPobierzTimer does its own range check on each tick.
  animatedRow = row;
  ++changes;
}

void MemoryDownloadWindow::StartTimerPobierz() {
  timerRunning = true;
  ++changes;
}

void MemoryDownloadWindow::StopTimerPobierz() {
  timerRunning = false;
  ++changes;
}

void MemoryDownloadWindow::ShowProgress(bool visible) {
  progressVisible = visible;
  ++changes;
}

void MemoryDownloadWindow::SetProgressLabel(const std::string& text) {
  progressLabel = text;
  ++changes;
}

void MemoryDownloadWindow::SetProgressMax(int32_t maximum) {
  progressMax = maximum;
  // Keeps the position from passing a lowered maximum: 70 of 100 becomes 40 when the maximum drops
  // to 40.
  if (progressPosition > progressMax) progressPosition = progressMax;
  ++changes;
}

void MemoryDownloadWindow::SetProgressPosition(int32_t position) {
  // The position is held to the current maximum, so a larger total must be set first: with a
  // maximum of 100, position 500 is stored as 100 and a later rise does not restore it.
  progressPosition = position < 0 ? 0 : (position > progressMax ? progressMax : position);
  ++changes;
}

}  // namespace kestrova::net
