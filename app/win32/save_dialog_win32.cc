#include "app/win32/save_dialog_win32.h"

#include <commdlg.h>

#include <vector>

#include "app/win32/dialog_support_win32.h"

namespace kestrova::app::win32 {

std::optional<std::string> ChooseLogFile(HWND owner, const std::string& folder) {
  // Long enough for any path the dialog gives.
  std::vector<wchar_t> file(32768, L'\0');
  const std::wstring name = L"Kestrova_instalator";
  name.copy(file.data(), name.size());
  const std::wstring start = Wide(folder);
  // The one filter: its description, then its pattern, then the end of the list.
  static constexpr wchar_t kFilter[] = L"Plit tekstowy\0*.log\0";
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = kFilter;
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrInitialDir = start.empty() ? nullptr : start.c_str();
  dialog.lpstrTitle = kSaveDialogCaption;
  dialog.lpstrDefExt = L"log";
  dialog.Flags = OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetSaveFileNameW(&dialog)) return std::nullopt;
  return Narrow(file.data());
}

}  // namespace kestrova::app::win32
