/*
 * Converts between calendar dates, day numbers counted from 30 December 1899 and ten-character
 * date texts. EncodeDate and DecodeDate are each other's inverse and do the arithmetic;
 * DataNaTekst writes text on top of DecodeDate, and TekstNaDate reads it on top of EncodeDate.
 * Malformed text gives a fallback date, but a well-formed text naming a day its month lacks lets
 * EncodeDate's exception through.
 */
#include "base/dates.h"

#include <ctime>

#include "platform/user_locale.h"

namespace kestrova::base {
namespace {

// Days from 1 March of year 0 style civil calendar (Howard Hinnant's
// algorithm), shifted so that 30 December 1899 is day 0.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // January and February count as the end of the previous year, which puts the leap day last and
  // keeps it out of the month arithmetic.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted to round down: year -1 falls in
  // era -1, and yoe stays within 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Gives the days before the month in a year starting in March: April is month 1, and (153 + 2) /
  // 5 = 31, the length of March.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

// The function itself counts from 1 January 1970, so this is -25569, and subtracting it makes 1
// January 1970 day 25569.
const int64_t kEpoch = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

bool IsSeparator(char c) {
  switch (c) {
    case ' ':
    case '-':
    case '.':
    case '/':
    case ':':
    case ';':
    case '\\':
      return true;
    default:
      return false;
  }
}

bool AllDigits(const std::string& s, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
  }
  return true;
}

// The number the COUNT digits at FROM spell (AllDigits said they are digits).
int Number(const std::string& s, size_t from, size_t count) {
  int value = 0;
  for (size_t i = from; i < from + count; ++i) value = value * 10 + (s[i] - '0');
  return value;
}

}  // namespace

int32_t EncodeDate(int year, int month, int day) {
  // The month is tested first because DaysInMonth uses it as a table index.
  if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
    throw InvalidDateError("Invalid argument to date encode");
  }
  return static_cast<int32_t>(DaysFromCivil(year, month, day) - kEpoch);
}

void DecodeDate(int32_t dayNumber, int& year, int& month, int& day) {
  int64_t z = dayNumber + kEpoch + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. For the last day of an era, 146096 - 100 + 4 -
  // 1 = 145999, which gives year 399 and not 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // Turns the March-based month back: 0 is March, 9 is December, 10 is January. The last two
  // months then belong to the next calendar year.
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

int32_t Today() {
  const std::tm local = platform::LocalNow();
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

std::string DataNaTekst(double date) {
  // The whole-day part; times before day 0 still belong to their own day.
  int32_t whole = static_cast<int32_t>(date);
  int year, month, day;
  DecodeDate(whole, year, month, day);
  // Years below 100 are read as two-digit ones: 45 becomes 1945 and 12 becomes 2012.
  if (year >= 30 && year <= 99)
    year += 1900;
  else if (year >= 0 && year < 30)
    year += 2000;
  std::string out = std::to_string(year);
  const char tail[] = {
      '-', static_cast<char>('0' + month / 10), static_cast<char>('0' + month % 10),
      '-', static_cast<char>('0' + day / 10),   static_cast<char>('0' + day % 10)};
  // The array has no terminating null, so its length is passed.
  out.append(tail, sizeof tail);
  return out;
}

int32_t TekstNaDate(const std::string& text) {
  static const int32_t kFallback = EncodeDate(1910, 1, 1);
  // The fixed positions read below all rely on this length.
  if (text.size() != 10) return kFallback;
  int year, month, day;
  // Year first or day first is told by where the separators stand; the two need not match, so
  // "2024-03/05" is accepted.
  if (IsSeparator(text[4]) && IsSeparator(text[7]) && AllDigits(text, 0, 4) &&
      AllDigits(text, 5, 2) && AllDigits(text, 8, 2)) {
    year = Number(text, 0, 4);
    month = Number(text, 5, 2);
    day = Number(text, 8, 2);
  } else if (IsSeparator(text[2]) && IsSeparator(text[5]) && AllDigits(text, 0, 2) &&
             AllDigits(text, 3, 2) && AllDigits(text, 6, 4)) {
    day = Number(text, 0, 2);
    month = Number(text, 3, 2);
    year = Number(text, 6, 4);
  } else {
    return kFallback;
  }
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1910) return kFallback;
  return EncodeDate(year, month, day);  // raises for 31 April, 30 February
}

}  // namespace kestrova::base
