#include "platform/user_locale.h"

#include <langinfo.h>
#include <locale.h>

#include <mutex>
#include <optional>

namespace kestrova::platform {
namespace {

std::mutex g_mutex;
std::optional<UserLocale> g_locale;

std::string Format(const std::string& layout, const std::tm& time) {
  char buffer[128];
  size_t n = std::strftime(buffer, sizeof buffer, layout.c_str(), &time);
  return std::string(buffer, n);
}

}  // namespace

UserLocale UserLocale::FromHost() {
  UserLocale result;
  locale_t host = newlocale(LC_TIME_MASK | LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
  if (host == static_cast<locale_t>(0)) return result;
  // The POSIX locale's formats are American; keep the defaults there.
  std::string time = nl_langinfo_l(T_FMT, host);
  std::string date = nl_langinfo_l(D_FMT, host);
  std::string radix = nl_langinfo_l(RADIXCHAR, host);
  if (!time.empty() && time != "%H:%M:%S" && time != "%T") result.longTimeFormat = time;
  if (!date.empty() && date != "%m/%d/%y") result.shortDateFormat = date;
  if (!radix.empty()) result.decimalSeparator = radix;
  freelocale(host);
  return result;
}

std::string UserLocale::FormatLongTime(const std::tm& time) const {
  return Format(longTimeFormat, time);
}

std::string UserLocale::FormatShortDate(const std::tm& time) const {
  return Format(shortDateFormat, time);
}

const UserLocale& TheUserLocale() {
  std::lock_guard lock(g_mutex);
  if (!g_locale) g_locale = UserLocale::FromHost();
  return *g_locale;
}

void SetUserLocale(const UserLocale& locale) {
  std::lock_guard lock(g_mutex);
  g_locale = locale;
}

std::tm LocalNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local;
}

}  // namespace kestrova::platform
