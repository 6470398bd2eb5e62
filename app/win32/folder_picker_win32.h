// The folder picker of the directory page on Windows: the system's own
// folder browser (new style, file-system folders only) over the real drives,
// titled "Select a directory".
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace kestrova::app::win32 {

/// Opens the picker modally over OWNER (may be null). INITIAL (a Windows
/// path in UTF-8, or empty for nothing preselected) is the folder it opens
/// at when it exists. Gives the chosen folder as a Windows path in UTF-8
/// ("D:\" for a drive, "D:\Programy" for a folder), nothing when cancelled
/// or when the choice has no file-system path. It opens also with
/// KESTROVA_ASSUME set (a person or a test drives it).
std::optional<std::string> ChooseFolder(HWND owner, const std::string& initial);

/// The picker's window caption.
inline constexpr wchar_t kFolderPickerCaption[] = L"Select a directory";

}  // namespace kestrova::app::win32
