// What the setup's own Win32 dialogs share: the UTF-8 / UTF-16 conversion at
// the edge of the W functions, fonts by character height, a window of a
// given client size centred on the screen, and the modal loop over an owner.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <string_view>

#include "platform/win32/wide_text.h"

namespace kestrova::app::win32 {

// The UTF-8 <-> UTF-16 conversions of the platform.
using platform::win32::Narrow;
using platform::win32::Wide;

/// FACE with a character height of PIXELS (the caller deletes it).
HFONT MakeFont(const wchar_t* face, int pixels, bool bold = false, bool italic = false);

/// The width and height of TEXT in FONT.
SIZE TextSize(HFONT font, const std::wstring& text);

/// A tool window of class CLASS_NAME (registered on first use with
/// PROCEDURE) with CAPTION and a client area WIDTH x HEIGHT, centred on the
/// screen, hidden; SELF reaches PROCEDURE as the creation parameter.
HWND MakeToolWindow(const wchar_t* className, WNDPROC procedure, const std::wstring& caption,
                    int width, int height, void* self);

/// A child control of WINDOW.
HWND MakeControl(HWND window, const wchar_t* className, const std::wstring& text, DWORD style,
                 int x, int y, int width, int height, int id, HFONT font);

/// Shows WINDOW modally over OWNER (disabled meanwhile; may be null) and
/// runs the thread's messages, with the dialog keys (Tab, Enter, Escape),
/// until DONE is set; FOCUS (may be null) has the keyboard first. AFTER, when given, sees every
/// message once it was handled. A quit request ends the loop and is posted again for the caller's
/// own loop. WINDOW is hidden again at the end and OWNER gets the activation back.
void RunModal(HWND window, HWND owner, HWND focus, const bool& done,
              const std::function<void(const MSG&)>& after = {});

/// Enter in a window without a default button (the dialog keys give it as
/// IDOK): presses the push button of WINDOW that has the focus, as the
/// button itself presses on Space. False when no push button has it.
bool PressFocusedButton(HWND window);

/// Ends the modal loop of WINDOW: sets DONE and wakes the loop (it may be
/// waiting for a message while a sent one set it).
void EndModal(HWND window, bool& done);

}  // namespace kestrova::app::win32
