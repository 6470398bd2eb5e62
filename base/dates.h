// Date values (days since 30 December 1899) and their two text layouts.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace kestrova::base {

/// The platform's invalid-date error.
class InvalidDateError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Day number of a proleptic Gregorian date (30 December 1899 is 0).
int32_t EncodeDate(int year, int month, int day);
/// Splits a day number into year, month and day.
void DecodeDate(int32_t dayNumber, int& year, int& month, int& day);
/// Today's day number in local time.
int32_t Today();

/// YYYY-MM-DD, with the two-digit year window (30-99 → 19xx, 0-29 → 20xx).
std::string DataNaTekst(double date);
/// A ten-character date in either order with seven separators; 1 January
/// 1910 for anything else; InvalidDateError for a day its month lacks.
int32_t TekstNaDate(const std::string& text);

}  // namespace kestrova::base
