// The licence agreement is kept in one source (UTF-8): a line that starts
// with "# " is a heading, an empty line ends a paragraph, every other line
// is text. From it the build makes the agreement as plain text (Windows-1250,
// CR LF line ends) and as an HTML fragment for the agreement dialog.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kestrova::payloads {

/// The plain text: headings without their mark, lines as written, each
/// ended by CR LF, in Windows-1250. nullopt when a character of SOURCE has
/// no Windows-1250 form.
std::optional<std::string> AgreementText(std::string_view source);

/// The HTML fragment (UTF-8): each heading an <h3>, each paragraph a <p>
/// with its lines joined by spaces; "&", "<", ">" and '"' escaped.
std::string AgreementHtml(std::string_view source);

}  // namespace kestrova::payloads
