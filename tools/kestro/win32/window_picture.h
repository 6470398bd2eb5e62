// A picture of a window's client area as a PNG file (the Windows Imaging
// Component), for the documentation and the tests.
#pragma once

#include <windows.h>

#include <string>

namespace kestrova::kestro::win32 {

/// Writes the client area of WINDOW, as it is drawn now, to the PNG file
/// FILE (UTF-8); false with ERROR set when it cannot.
bool SaveWindowPicture(HWND window, const std::string& file, std::string& error);

}  // namespace kestrova::kestro::win32
