// The save dialog of "Zapisz log" on Windows: the system's own save dialog
// titled "Zapisz log", with the one filter "Plit tekstowy" (*.log), the
// default name "Kestrova_instalator" and the default extension "log".
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace kestrova::app::win32 {

/// Opens the dialog modally over OWNER (may be null) in FOLDER (a path in
/// UTF-8 as the system names it; empty for the system's choice). Gives the
/// full path of the file chosen, in UTF-8 (".log" added when the name has
/// no extension), nothing when cancelled. An existing file is chosen as the
/// Qt view chooses it, without a question. It opens also with
/// KESTROVA_ASSUME set.
std::optional<std::string> ChooseLogFile(HWND owner, const std::string& folder);

/// The dialog's window caption.
inline constexpr wchar_t kSaveDialogCaption[] = L"Zapisz log";

}  // namespace kestrova::app::win32
