// The download list Pobieram and the bar Progress on Windows: the list's
// rows kept as data (net::DownloadList) and each row drawn in the list view
// as it changes; TimerPobierz started and stopped through the window. The
// progress label and the showing of label and bar are the model's (the
// flow takes them), so those two calls do nothing here. Main thread only.
#pragma once

#include "app/win32/wizard_window.h"
#include "net/download_progress.h"

namespace kestrova::app::win32 {

class Win32DownloadList : public net::DownloadProgress {
 public:
  explicit Win32DownloadList(WizardWindow& window) : window_(window) {}

  void AddRow(const std::string& caption, const std::string& status) override;
  bool AnimateRow(const std::string& caption) override;
  void SetRowStatus(const std::string& caption, const std::string& status) override;
  void StartDownloadTimer() override;
  void FinishRow(const std::string& caption, bool ok) override;
  void RepaintRows() override;
  void ShowProgress(bool) override {}
  void SetProgressLabel(const std::string&) override {}
  void SetProgressMax(int32_t maximum) override { window_.SetProgressMax(maximum); }
  void SetProgressPosition(int32_t position) override { window_.SetProgressPosition(position); }

  /// One tick of TimerPobierz on the list.
  void Animate();
  const net::DownloadList& List() const { return list_; }

 private:
  HWND View() const { return window_.Control("Pobieram"); }
  void Draw(int row);

  WizardWindow& window_;
  net::DownloadList list_;
};

}  // namespace kestrova::app::win32
