/*
 * Finds, animates and finishes rows of a plain list. The timer tick follows animatedRow, while
 * finishing looks its row up by exact caption and stops the timer.
 */
#include "net/download_list.h"

#include "base/messages.h"
#include "platform/case_fold.h"

namespace kestrova::net {

void TimerPobierzTimer(DownloadList& list) {
  const int row = list.animatedRow;
  if (row < 0 || row >= static_cast<int>(list.rows.size())) return;
  int& icon = list.rows[row].icon;
  // Icon 24 becomes 25, then 25 wraps to 3; an idle icon such as 0 also starts at 3.
  icon = icon >= kIconBusyFirst && icon < kIconBusyLast ? icon + 1 : kIconBusyFirst;
}

int ZnajdzWiersz(const DownloadList& list, const std::string& name) {
  for (int row = 0; row < static_cast<int>(list.rows.size()); ++row) {
    if (platform::EqualsIgnoreCase(list.rows[row].caption, name)) return row;
  }
  return -1;
}

int RowCaptioned(const DownloadList& list, const std::string& name) {
  for (int row = 0; row < static_cast<int>(list.rows.size()); ++row) {
    if (list.rows[row].caption == name) return row;
  }
  return -1;
}

bool OznaczZakonczone(DownloadList& list, const std::string& name, bool ok) {
  // The exact match keeps a caption differing only in case from being finished by mistake; without
  // a match the timer keeps running.
  const int row = RowCaptioned(list, name);
  if (row < 0) return false;
  list.timerRunning = false;
  list.rows[row].icon = ok ? kIconDone : kIconFailed;
  list.rows[row].status = base::ExpandLineBreaks("Zakończono");
  list.scrolledTo = row;
  return true;
}

}  // namespace kestrova::net
