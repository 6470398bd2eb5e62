// Text at the boundary of the Win32 API: the program keeps its text and its
// paths in UTF-8; the W functions take and give UTF-16. Every conversion goes
// through these, never through the ANSI code page.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace kestrova::platform::win32 {

/// UTF-8 text as UTF-16 (an invalid sequence becomes U+FFFD).
std::wstring Wide(std::string_view utf8);

/// UTF-16 text as UTF-8 (a lone surrogate becomes U+FFFD).
std::string Narrow(std::wstring_view utf16);

/// The host path named by UTF-8 text.
std::filesystem::path WidePath(std::string_view utf8);

/// A host path as UTF-8 text.
std::string PathUtf8(const std::filesystem::path& path);

}  // namespace kestrova::platform::win32
