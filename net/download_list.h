// The download list Pobieram as plain data: one row per component archive
// or ticked group (caption, status, icon 0-25), the row the 50 ms timer
// TimerPobierz animates and whether that timer runs. The routines that find,
// finish and animate its rows work on it; whoever shows the list keeps one.
#pragma once

#include <string>
#include <vector>

namespace kestrova::net {

/// Icons of the image list shared by the group list and the download list.
inline constexpr int kIconUnticked = 0;
inline constexpr int kIconDone = 1;  // ticked in ListaInwestycji, finished in Pobieram
inline constexpr int kIconFailed = 2;
inline constexpr int kIconBusyFirst = 3;  // frames of the busy animation: 3 .. 25
inline constexpr int kIconBusyLast = 25;

struct DownloadRow {
  std::string caption;  // the component archive or the group name
  std::string status;
  int icon = kIconUnticked;
};

struct DownloadList {
  std::vector<DownloadRow> rows;
  int animatedRow = -1;  // the row TimerPobierz animates; -1 is no row
  bool timerRunning = false;
  int scrolledTo = -1;  // the row last scrolled into view
};

/// One tick of TimerPobierz: the animated row's icon becomes icon + 1 when it
/// is between 3 and 24, otherwise 3. Nothing when no row is animated.
void TimerPobierzTimer(DownloadList& list);

/// The first row whose caption equals NAME ignoring letter case (Polish
/// letters included), or -1.
int ZnajdzWiersz(const DownloadList& list, const std::string& name);

/// The first row whose caption is exactly NAME, or -1.
int RowCaptioned(const DownloadList& list, const std::string& name);

/// Finishes the first row whose caption is exactly NAME: stops TimerPobierz,
/// icon 1 when OK else 2, status "Zakończono", scrolled into view. False when
/// there is no such row. (In repair mode callers do not call it.)
bool OznaczZakonczone(DownloadList& list, const std::string& name, bool ok);

}  // namespace kestrova::net
