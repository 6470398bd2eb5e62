#include "app/win32/folder_picker_win32.h"

#include <objbase.h>
#include <shlobj.h>

#include "app/win32/dialog_support_win32.h"

namespace kestrova::app::win32 {

namespace {

// The deepest folder of PATH that exists; empty when none does.
std::wstring DeepestExisting(std::wstring path) {
  while (!path.empty()) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
      return path;
    }
    const size_t cut = path.find_last_of(L"\\/");
    if (cut == std::wstring::npos) return {};
    // "C:\" is the last folder to try.
    path.resize(cut == 2 && path[1] == L':' ? (path.size() > 3 ? 3 : 0) : cut);
  }
  return {};
}

int CALLBACK BrowseEvent(HWND window, UINT message, LPARAM, LPARAM data) {
  if (message == BFFM_INITIALIZED) {
    SetWindowTextW(window, kFolderPickerCaption);
    const auto* start = reinterpret_cast<const std::wstring*>(data);
    if (!start->empty()) {
      SendMessageW(window, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(start->c_str()));
    }
  }
  return 0;
}

}  // namespace

std::optional<std::string> ChooseFolder(HWND owner, const std::string& initial) {
  // The new-style browser needs COM in a single-threaded apartment.
  const HRESULT com = OleInitialize(nullptr);
  const std::wstring start = DeepestExisting(Wide(initial));
  BROWSEINFOW browse{};
  browse.hwndOwner = owner;
  browse.lpszTitle = L"Select a directory";
  browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
  browse.lpfn = BrowseEvent;
  browse.lParam = reinterpret_cast<LPARAM>(&start);
  std::optional<std::string> chosen;
  if (PIDLIST_ABSOLUTE item = SHBrowseForFolderW(&browse)) {
    wchar_t path[MAX_PATH + 1] = {};
    if (SHGetPathFromIDListW(item, path) && path[0] != 0) chosen = Narrow(path);
    CoTaskMemFree(item);
  }
  if (SUCCEEDED(com)) OleUninitialize();
  return chosen;
}

}  // namespace kestrova::app::win32
