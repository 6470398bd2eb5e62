// The two routines every user-visible message passes through.
#pragma once

#include <string>

namespace kestrova::base {

/// Every two-character sequence backslash + "n" becomes a carriage return.
std::string ExpandLineBreaks(const std::string& text);

/// The Yes/No box with the error icon and the buttons "Tak" and "Nie"; true
/// only when "Tak" closed it.
bool AskYesNo(const std::string& caption, const std::string& message);

}  // namespace kestrova::base
