// The agreement as the dialog shows it: the HTML fragment the program
// carries ("LICEHTML"), made from the same source as the plain-text
// agreement ("LICE") that the installation writes as Licencja.txt.
#pragma once

#include <string>
#include <string_view>

namespace kestrova::app {

/// The fragment in UTF-8. Without "LICEHTML" it is made from "LICE"; a
/// program that carries neither shows a fragment with the title alone.
std::string AgreementFragment();

/// A fragment from the agreement's plain text: the centred bold title
/// "Umowa Licencyjna", then the text with its headings ("# ...") in bold
/// and its paragraphs separated by line breaks. Text is HTML-escaped.
std::string FragmentFromText(std::string_view text);

/// TEXT as UTF-8: kept when it is valid UTF-8, else read as Windows-1250.
std::string AsUtf8(std::string_view text);

}  // namespace kestrova::app
