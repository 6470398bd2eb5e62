// The user's locale on Windows: the long time format, the short date
// format and the decimal separator of the user's regional settings.
#include "platform/user_locale.h"

#include <mutex>
#include <optional>

#include "platform/win32/wide_text.h"
#include "platform/win32/windows_api.h"

namespace kestrova::platform {
namespace {

std::mutex g_mutex;
std::optional<UserLocale> g_locale;

std::string Format(const std::string& layout, const std::tm& time) {
  char buffer[128];
  size_t n = std::strftime(buffer, sizeof buffer, layout.c_str(), &time);
  return std::string(buffer, n);
}

std::optional<std::wstring> UserValue(LCTYPE type) {
  wchar_t value[128];
  const int got = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, type, value, 128);
  if (got <= 1) return std::nullopt;
  return std::wstring(value, static_cast<size_t>(got - 1));
}

// A Windows picture ("HH:mm:ss", "d.M.yyyy") as a strftime layout of the C
// runtime of Windows, whose "#" flag drops a leading zero ("%#d" gives "1",
// as the picture's "d" does). Text in quotes stays as it is.
std::string Layout(const std::wstring& picture) {
  std::wstring out;
  for (size_t i = 0; i < picture.size();) {
    const wchar_t c = picture[i];
    size_t run = 1;
    while (i + run < picture.size() && picture[i + run] == c) ++run;
    if (c == L'\'') {
      const size_t end = picture.find(L'\'', i + 1);
      const size_t stop = end == std::wstring::npos ? picture.size() : end;
      out += picture.substr(i + 1, stop - i - 1);
      i = stop + 1;
      continue;
    }
    switch (c) {
      case L'H':
        out += run == 1 ? L"%#H" : L"%H";
        break;
      case L'h':
        out += run == 1 ? L"%#I" : L"%I";
        break;
      case L'm':
        out += run == 1 ? L"%#M" : L"%M";
        break;
      case L's':
        out += run == 1 ? L"%#S" : L"%S";
        break;
      case L't':
        out += L"%p";
        break;
      case L'd':
        out += run >= 4 ? L"%A" : run == 3 ? L"%a" : run == 2 ? L"%d" : L"%#d";
        break;
      case L'M':
        out += run >= 4 ? L"%B" : run == 3 ? L"%b" : run == 2 ? L"%m" : L"%#m";
        break;
      case L'y':
        out += run <= 2 ? L"%y" : L"%Y";
        break;
      case L'%':
        out += std::wstring(run * 2, L'%');
        break;
      default:
        out += std::wstring(run, c);
    }
    i += run;
  }
  return win32::Narrow(out);
}

}  // namespace

UserLocale UserLocale::FromHost() {
  UserLocale result;
  if (const auto time = UserValue(LOCALE_STIMEFORMAT)) result.longTimeFormat = Layout(*time);
  if (const auto date = UserValue(LOCALE_SSHORTDATE)) result.shortDateFormat = Layout(*date);
  if (const auto radix = UserValue(LOCALE_SDECIMAL))
    result.decimalSeparator = win32::Narrow(*radix);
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
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  std::tm local{};
  local.tm_year = now.wYear - 1900;
  local.tm_mon = now.wMonth - 1;
  local.tm_mday = now.wDay;
  local.tm_hour = now.wHour;
  local.tm_min = now.wMinute;
  local.tm_sec = now.wSecond;
  local.tm_wday = now.wDayOfWeek;
  local.tm_isdst = -1;
  return local;
}

}  // namespace kestrova::platform
