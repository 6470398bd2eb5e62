// The user's locale as the setup reads it at start: the long time format
// (log stamps), the short date format and the decimal separator. They come
// from the host's LC_TIME and LC_NUMERIC, so a Polish locale gives
// "12:08:39", "17.03.2020" and ",".
#pragma once

#include <ctime>
#include <string>

namespace kestrova::platform {

struct UserLocale {
  std::string longTimeFormat = "%H:%M:%S";   // strftime layout
  std::string shortDateFormat = "%d.%m.%Y";  // strftime layout
  std::string decimalSeparator = ".";

  /// Reads the host's locale (LC_TIME, LC_NUMERIC from the environment).
  static UserLocale FromHost();
  std::string FormatLongTime(const std::tm& time) const;
  std::string FormatShortDate(const std::tm& time) const;
};

/// The locale of this run: read from the host once, replaceable by tests.
const UserLocale& TheUserLocale();
void SetUserLocale(const UserLocale& locale);

/// The local time now.
std::tm LocalNow();

}  // namespace kestrova::platform
