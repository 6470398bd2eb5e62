#include "app/win32/win32_download_list.h"

#include "app/win32/list_view_rows.h"

namespace kestrova::app::win32 {

void Win32DownloadList::Draw(int row) {
  HWND view = View();
  if (!view || row < 0 || row >= static_cast<int>(list_.rows.size())) return;
  const net::DownloadRow& data = list_.rows[row];
  SetRowText(view, row, 0, data.caption);
  SetRowText(view, row, 1, data.status);
  if (RowIcon(view, row) != data.icon) SetRowIcon(view, row, data.icon);
}

void Win32DownloadList::AddRow(const std::string& caption, const std::string& status) {
  list_.rows.push_back({caption, status, net::kIconUnticked});
  if (HWND view = View()) AppendRow(view);
  Draw(static_cast<int>(list_.rows.size()) - 1);
}

bool Win32DownloadList::AnimateRow(const std::string& caption) {
  list_.animatedRow = net::ZnajdzWiersz(list_, caption);
  return list_.animatedRow >= 0;
}

void Win32DownloadList::SetRowStatus(const std::string& caption, const std::string& status) {
  const int row = net::ZnajdzWiersz(list_, caption);
  if (row < 0) return;
  list_.rows[row].status = status;
  Draw(row);
}

void Win32DownloadList::StartDownloadTimer() {
  list_.timerRunning = true;
  window_.StartTimer("TimerPobierz");
}

void Win32DownloadList::FinishRow(const std::string& caption, bool ok) {
  const int row = net::RowCaptioned(list_, caption);
  if (!net::OznaczZakonczone(list_, caption, ok)) return;
  window_.StopTimer("TimerPobierz");
  Draw(row);
  if (HWND view = View()) ::SendMessageW(view, LVM_ENSUREVISIBLE, row, FALSE);
}

void Win32DownloadList::RepaintRows() {
  HWND view = View();
  if (view && ::IsWindowVisible(view)) {
    ::RedrawWindow(view, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

void Win32DownloadList::Animate() {
  net::TimerPobierzTimer(list_);
  Draw(list_.animatedRow);
}

}  // namespace kestrova::app::win32
