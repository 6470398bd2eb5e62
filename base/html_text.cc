/*
 * Escapes in a single pass over the input, so the ampersand of a reference just written is never
 * escaped a second time.
 */
#include "base/html_text.h"

namespace kestrova::base {

std::string EscapeHtml(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace kestrova::base
