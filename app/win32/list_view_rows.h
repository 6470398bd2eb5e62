// The rows of a report-style list view of the wizard: each row's icon
// (from the window's image list) in the first column and its texts.
#pragma once

// <windows.h> before the headers that need it.
#include "platform/win32/windows_api.h"
// clang-format off
#include <commctrl.h>
// clang-format on

#include <string>

namespace kestrova::app::win32 {

int RowCount(HWND list);
/// Appends a row; gives its index.
int AppendRow(HWND list);
void SetRowText(HWND list, int row, int column, const std::string& text);
std::string RowText(HWND list, int row, int column);
void SetRowIcon(HWND list, int row, int icon);
int RowIcon(HWND list, int row);
/// The row with the keyboard's focus, -1 when none has it.
int FocusedRow(HWND list);
void FocusRow(HWND list, int row);

}  // namespace kestrova::app::win32
