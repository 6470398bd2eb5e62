// Conversions between the program's UTF-8 text and the system's 8-bit code
// page, Windows-1250, in which settings.db and both log files are written.
#pragma once

#include <string>
#include <string_view>

namespace kestrova::platform {

/// UTF-8 to Windows-1250. A character the code page lacks becomes "?", as the
/// system conversion does; malformed UTF-8 bytes become "?" too.
std::string Utf8ToCp1250(std::string_view utf8);

/// Windows-1250 to UTF-8. Every byte has a meaning: the five bytes the code
/// page leaves undefined come back as the control characters of the same
/// value, so that any stored bytes survive a round trip.
std::string Cp1250ToUtf8(std::string_view cp1250);

/// True when the Windows-1250 bytes read as the UTF-8 text: the same as
/// Cp1250ToUtf8(CP1250) == UTF8, without building the text.
bool Cp1250ReadsAs(std::string_view cp1250, std::string_view utf8);

/// The UTF-8 text as it reads after a trip through Windows-1250, in one pass:
/// the same as Cp1250ToUtf8(Utf8ToCp1250(UTF8)).
std::string ThroughCp1250(std::string_view utf8);

/// True when every character of the UTF-8 text exists in Windows-1250.
bool FitsCp1250(std::string_view utf8);

}  // namespace kestrova::platform
