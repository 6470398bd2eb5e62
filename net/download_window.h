// The window state the data routines fill: the group list ListaInwestycji
// (one row per investment group, icon 0 unticked / 1 ticked), the download
// list Pobieram (caption, status, icon 0-25, the row TimerPobierz animates)
// and the progress label lblPobieram with the progress bar Progress.
//
// The routines that fill them run on the main thread only (the downloader
// hands its window steps over to it), so an implementation needs no lock.
// The wizard shows them in its list views; MemoryDownloadWindow keeps them
// in plain vectors for the tools and tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kestrova::net {

/// Icons of the image list shared by both lists.
inline constexpr int kIconUnticked = 0;
inline constexpr int kIconDone = 1;  // ticked in ListaInwestycji, finished in Pobieram
inline constexpr int kIconFailed = 2;
inline constexpr int kIconBusyFirst = 3;  // frames of the busy animation: 3 .. 25
inline constexpr int kIconBusyLast = 25;

class DownloadWindow {
 public:
  virtual ~DownloadWindow() = default;

  // ListaInwestycji: caption Name, one sub-item G3, an icon.
  virtual void ClearGroups() = 0;
  /// Appends a row with icon 0 (the driver ticks the rows afterwards).
  virtual void AddGroup(const std::string& name, const std::string& g3) = 0;
  virtual int GroupCount() const = 0;
  virtual std::string GroupName(int row) const = 0;
  virtual int GroupIcon(int row) const = 0;
  virtual void SetGroupIcon(int row, int icon) = 0;

  // Pobieram: caption (component archive or group name), status, icon.
  /// Appends a row with icon 0.
  virtual void AddDownloadRow(const std::string& caption, const std::string& status) = 0;
  virtual int DownloadRowCount() const = 0;
  virtual std::string DownloadCaption(int row) const = 0;
  virtual std::string DownloadStatus(int row) const = 0;
  virtual int DownloadIcon(int row) const = 0;
  virtual void SetDownloadStatus(int row, const std::string& status) = 0;
  virtual void SetDownloadIcon(int row, int icon) = 0;
  /// Scrolls the list so that ROW is in view.
  virtual void ScrollToDownloadRow(int row) = 0;
  /// Paints the download list now (the main thread is busy unpacking).
  virtual void RepaintDownloads() = 0;

  // TimerPobierz (50 ms) and the row it animates; -1 is no row. Each tick
  // runs TimerPobierzTimer below.
  virtual void SetAnimatedRow(int row) = 0;
  virtual int AnimatedRow() const = 0;
  virtual void StartTimerPobierz() = 0;
  virtual void StopTimerPobierz() = 0;

  // lblPobieram and Progress (the bar keeps its position within 0 .. max).
  virtual void ShowProgress(bool visible) = 0;
  virtual void SetProgressLabel(const std::string& text) = 0;
  virtual void SetProgressMax(int32_t maximum) = 0;
  virtual void SetProgressPosition(int32_t position) = 0;
};

/// One tick of TimerPobierz: the animated row's icon becomes icon + 1 when it
/// is between 3 and 24, otherwise 3. Nothing when no row is animated.
void TimerPobierzTimer(DownloadWindow& window);

/// The first Pobieram row whose caption equals NAME ignoring letter case
/// (Polish letters included), or -1.
int ZnajdzWiersz(const DownloadWindow& window, const std::string& name);

/// Finishes the first row whose caption is exactly NAME: stops TimerPobierz,
/// icon 1 when OK else 2, status "Zakończono", scrolled into view. False when
/// there is no such row. (In repair mode callers do not call it.)
bool OznaczZakonczone(DownloadWindow& window, const std::string& name, bool ok);

/// The window state in plain vectors, for the tools and tests. Every call
/// that changes something counts in Changes().
class MemoryDownloadWindow : public DownloadWindow {
 public:
  struct Row {
    std::string caption;
    std::string text;  // G3 in ListaInwestycji, the status in Pobieram
    int icon = kIconUnticked;
  };

  void ClearGroups() override;
  void AddGroup(const std::string& name, const std::string& g3) override;
  int GroupCount() const override { return static_cast<int>(groups.size()); }
  std::string GroupName(int row) const override { return groups.at(row).caption; }
  int GroupIcon(int row) const override { return groups.at(row).icon; }
  void SetGroupIcon(int row, int icon) override;

  void AddDownloadRow(const std::string& caption, const std::string& status) override;
  int DownloadRowCount() const override { return static_cast<int>(downloads.size()); }
  std::string DownloadCaption(int row) const override { return downloads.at(row).caption; }
  std::string DownloadStatus(int row) const override { return downloads.at(row).text; }
  int DownloadIcon(int row) const override { return downloads.at(row).icon; }
  void SetDownloadStatus(int row, const std::string& status) override;
  void SetDownloadIcon(int row, int icon) override;
  void ScrollToDownloadRow(int row) override;
  void RepaintDownloads() override {}

  void SetAnimatedRow(int row) override;
  int AnimatedRow() const override { return animatedRow; }
  void StartTimerPobierz() override;
  void StopTimerPobierz() override;

  void ShowProgress(bool visible) override;
  void SetProgressLabel(const std::string& text) override;
  void SetProgressMax(int32_t maximum) override;
  void SetProgressPosition(int32_t position) override;

  /// The number of calls that changed the window state.
  int Changes() const { return changes; }

  std::vector<Row> groups;
  std::vector<Row> downloads;
  int animatedRow = -1;
  bool timerRunning = false;
  int scrolledTo = -1;
  bool progressVisible = false;
  std::string progressLabel;
  int32_t progressMax = 100;
  int32_t progressPosition = 0;
  int changes = 0;
};

}  // namespace kestrova::net
