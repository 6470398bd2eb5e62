#include "app/win32/win32_group_list.h"

#include "app/win32/list_view_rows.h"
#include "net/download_list.h"

namespace kestrova::app::win32 {

void Win32GroupList::Offer(const net::OfferedGroups& offered) {
  HWND view = View();
  if (!view) return;
  ::SendMessageW(view, LVM_DELETEALLITEMS, 0, 0);
  names_.clear();
  for (const net::OfferedGroup& group : offered) {
    const int row = AppendRow(view);
    SetRowText(view, row, 1, group.g3);
    SetRowIcon(view, row, net::kIconUnticked);
    names_.push_back(group.name);
  }
}

void Win32GroupList::TickAll() {
  HWND view = View();
  for (int row = 0; view && row < RowCount(view); ++row) SetRowIcon(view, row, net::kIconDone);
}

void Win32GroupList::UntickAll() {
  HWND view = View();
  for (int row = 0; view && row < RowCount(view); ++row) SetRowIcon(view, row, net::kIconUnticked);
}

void Win32GroupList::ToggleCurrent() {
  HWND view = View();
  if (!view) return;
  const int row = FocusedRow(view);
  if (row < 0) return;
  SetRowIcon(view, row,
             RowIcon(view, row) <= net::kIconUnticked ? net::kIconDone : net::kIconUnticked);
}

void Win32GroupList::FocusFirstRow() {
  HWND view = View();
  if (view && RowCount(view) > 0 && FocusedRow(view) < 0) FocusRow(view, 0);
}

net::GroupChoices Win32GroupList::Choices() const {
  net::GroupChoices choices;
  HWND view = View();
  for (int row = 0; view && row < RowCount(view) && row < static_cast<int>(names_.size()); ++row) {
    choices.push_back({names_[row], RowIcon(view, row) == net::kIconDone});
  }
  return choices;
}

}  // namespace kestrova::app::win32
