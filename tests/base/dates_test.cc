#include "base/dates.h"

#include <gtest/gtest.h>

namespace kestrova::base {
namespace {

TEST(DataNaTekstTest, WritesYearMonthDayWithTheTwoDigitYearWindow) {
  struct Case {
    int year, month, day;
    const char* expected;
  } cases[] = {
      {2005, 3, 7, "2005-03-07"},   {45, 6, 1, "1945-06-01"},  // years 30-99 are taken as 19xx
      {29, 12, 31, "2029-12-31"},                              // years below 30 are taken as 20xx
      {30, 1, 1, "1930-01-01"},     {100, 1, 1, "100-01-01"},  // three-digit years stay as they are
      {1899, 12, 30, "1899-12-30"}, {2020, 11, 10, "2020-11-10"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DataNaTekst(EncodeDate(c.year, c.month, c.day)), c.expected) << c.expected;
  }
  EXPECT_EQ(DataNaTekst(0.0), "1899-12-30");
  EXPECT_EQ(DataNaTekst(EncodeDate(2005, 3, 7) + 0.75), "2005-03-07");  // the time is dropped
}

TEST(DateNumbersTest, KnownDayNumbers) {
  EXPECT_EQ(EncodeDate(1899, 12, 30), 0);
  EXPECT_EQ(EncodeDate(1910, 1, 1), 3654);
  EXPECT_EQ(EncodeDate(1990, 1, 1), 32874);  // archive day 0 of the quote file
  int y, m, d;
  DecodeDate(EncodeDate(2024, 2, 29), y, m, d);
  EXPECT_EQ(y * 10000 + m * 100 + d, 20240229);
}

TEST(TekstNaDateTest, ReadsBothLayoutsWithAnySeparator) {
  const int32_t leapDay = EncodeDate(2020, 2, 29);
  const char* sameDay[] = {"2020-02-29", "29.02.2020",  "2020/02/29", "2020 02 29",
                           "2020:02;29", "29\\02-2020", "2020.02/29"};
  for (const char* text : sameDay) EXPECT_EQ(TekstNaDate(text), leapDay) << text;
}

TEST(TekstNaDateTest, MalformedTextFallsBackToFirstOfJanuary1910) {
  const char* fallbacks[] = {"2020-13-01",  "2020-00-10", "1909-12-31", "2020-1-011",
                             "2020-01-1",   "abcdefghij", "",           "2020-01-32",
                             "01-01-2020x", "2020_01_01", "00.01.2020"};
  for (const char* text : fallbacks) EXPECT_EQ(TekstNaDate(text), 3654) << text;
}

TEST(TekstNaDateTest, TheLowestValidYearIsReadNotReplaced) {
  // A day of 1910 other than 1 January, so that it cannot pass for the fallback.
  EXPECT_EQ(TekstNaDate("1910-06-15"), EncodeDate(1910, 6, 15));
  EXPECT_EQ(TekstNaDate("15.06.1910"), EncodeDate(1910, 6, 15));
  EXPECT_EQ(TekstNaDate("1910-12-31"), EncodeDate(1910, 12, 31));
  EXPECT_EQ(TekstNaDate("31.12.1909"), 3654);
}

TEST(TekstNaDateTest, DayMissingFromItsMonthRaisesInvalidDate) {
  EXPECT_THROW(TekstNaDate("2021-04-31"), InvalidDateError);
  EXPECT_THROW(TekstNaDate("30.02.2020"), InvalidDateError);
  EXPECT_THROW(TekstNaDate("2021-02-29"), InvalidDateError);  // a common year
  EXPECT_NO_THROW(TekstNaDate("2000-02-29"));                 // divisible by 400
}

}  // namespace
}  // namespace kestrova::base
