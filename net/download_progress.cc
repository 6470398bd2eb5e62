/*
 * Keeps the download rows and the bar as plain values, finding rows by caption through the list
 * routines and counting updates as they are applied.
 */
#include "net/download_progress.h"

namespace kestrova::net {

void MemoryDownloadProgress::AddRow(const std::string& caption, const std::string& status) {
  rows.push_back({caption, status, kIconUnticked});
  ++changes;
}

bool MemoryDownloadProgress::AnimateRow(const std::string& caption) {
  // Without a match this becomes -1, so the row animated before is dropped, and the call still
  // counts as a change.
  animatedRow = ZnajdzWiersz(*this, caption);
  ++changes;
  return animatedRow >= 0;
}

void MemoryDownloadProgress::SetRowStatus(const std::string& caption, const std::string& status) {
  const int row = ZnajdzWiersz(*this, caption);
  if (row < 0) return;
  rows[row].status = status;
  ++changes;
}

void MemoryDownloadProgress::StartDownloadTimer() {
  timerRunning = true;
  ++changes;
}

void MemoryDownloadProgress::FinishRow(const std::string& caption, bool ok) {
  if (OznaczZakonczone(*this, caption, ok)) ++changes;
}

void MemoryDownloadProgress::ShowProgress(bool visible) {
  progressVisible = visible;
  ++changes;
}

void MemoryDownloadProgress::SetProgressLabel(const std::string& text) {
  progressLabel = text;
  ++changes;
}

void MemoryDownloadProgress::SetProgressMax(int32_t maximum) {
  progressMax = maximum;
  // A lowered maximum pulls the position down: at 80, a new maximum of 50 gives 50.
  if (progressPosition > progressMax) progressPosition = progressMax;
  ++changes;
}

void MemoryDownloadProgress::SetProgressPosition(int32_t position) {
  // Set the maximum first: with 100 in force, 150 is stored as 100 and a later, larger maximum
  // does not restore it.
  progressPosition = position < 0 ? 0 : (position > progressMax ? progressMax : position);
  ++changes;
}

}  // namespace kestrova::net
