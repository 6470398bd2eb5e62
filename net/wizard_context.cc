/*
 * Formats the current date and time as text, reading the clock anew on each call.
 */
#include "net/wizard_context.h"

#include "base/dates.h"
#include "platform/user_locale.h"

namespace kestrova::net {

std::string TodayText() { return base::DataNaTekst(base::Today()); }

std::string NowTimeText() { return platform::TheUserLocale().FormatLongTime(platform::LocalNow()); }

}  // namespace kestrova::net
