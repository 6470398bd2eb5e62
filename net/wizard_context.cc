#include "net/wizard_context.h"

#include "install/dates.h"
#include "platform/user_locale.h"

namespace kestrova::net {

std::string TodayText() { return install::DataNaTekst(install::Today()); }

std::string NowTimeText() {
  return platform::TheUserLocale().FormatLongTime(platform::LocalNow());
}

}  // namespace kestrova::net
