/*
 * Turns the two-character line break mark into a carriage return and puts yes/no questions to the
 * user through the platform's user interaction.
 */
#include "base/messages.h"

#include "platform/facilities.h"
#include "platform/user_interaction.h"

namespace kestrova::base {

std::string ExpandLineBreaks(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text has no partner and is kept as it is.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\r';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool AskYesNo(const std::string& caption, const std::string& message) {
  return platform::Os().user->AskYesNo(caption, message, ExpandLineBreaks("Tak"),
                                       ExpandLineBreaks("Nie"));
}

}  // namespace kestrova::base
