/*
 * Produces the agreement's HTML from the program's resources. A ready HTML resource is only
 * converted to UTF-8; otherwise the plain text is converted first and then turned into HTML line
 * by line. With neither, an empty text still yields the title.
 */
#include "app/agreement_text.h"

#include <optional>
#include <sstream>
#include <string>

#include "base/html_text.h"
#include "platform/resources.h"
#include "platform/text_encoding.h"
#include "platform/utf8.h"

namespace kestrova::app {

namespace {

bool IsValidUtf8(std::string_view text) {
  // The loop has no step of its own: DecodeUtf8 moves i forward.
  for (size_t i = 0; i < text.size();) {
    if (platform::DecodeUtf8(text, i) == platform::kBadUtf8) return false;
  }
  return true;
}

// LINE as HTML text; a carriage return inside it is dropped.
std::string LineHtml(std::string_view line) {
  std::string text(line);
  std::erase(text, '\r');
  return base::EscapeHtml(text);
}

}  // namespace

std::string AsUtf8(std::string_view text) {
  if (IsValidUtf8(text)) return std::string(text);
  return platform::Cp1250ToUtf8(text);
}

std::string FragmentFromText(std::string_view text) {
  std::string html = "<div scroll><p align=\"center\"><b>Umowa Licencyjna</b></p>";
  std::istringstream lines{std::string(text)};
  std::string line;
  bool first = true;
  // True while the last output is paragraph text, so several blank lines add one break. The lines
  // "a", "b", "", "c" give "a b<br><br>c".
  bool paragraphOpen = false;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("# ", 0) == 0) {
      if (paragraphOpen) html += "<br><br>";
      paragraphOpen = false;
      // The first heading is the title already shown above.
      if (!first) html += "<b>" + LineHtml(line.substr(2)) + "</b><br>";
      first = false;
      continue;
    }
    // A first line of any kind clears this, so a heading further down is kept.
    first = false;
    if (line.empty()) {
      if (paragraphOpen) html += "<br><br>";
      paragraphOpen = false;
      continue;
    }
    if (paragraphOpen) html += ' ';
    html += LineHtml(line);
    paragraphOpen = true;
  }
  html += "</div>";
  return html;
}

std::string AgreementFragment() {
  if (std::optional<std::string_view> html = platform::FindResource("LICEHTML")) {
    return AsUtf8(*html);
  }
  if (std::optional<std::string_view> text = platform::FindResource("LICE")) {
    return FragmentFromText(AsUtf8(*text));
  }
  return FragmentFromText("");
}

}  // namespace kestrova::app
