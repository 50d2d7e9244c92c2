/*
 * Tests find_sign(month, day), which returns the sign for the date or nullopt. A month outside 1
 * to 12 gives nullopt, whatever the day. Within a month, the day is only compared against that
 * month's boundary day, so the month's real length is never checked. Any day below the boundary,
 * down to INT32_MIN, goes to the sign ending in that month, and any day from the boundary up, to
 * INT32_MAX, goes to the sign beginning in it.
 */
#include "consultation/sign_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace zodiac {
namespace {

using enum ZodiacSign;

constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();

struct DateCase {
  std::int32_t month;
  std::int32_t day;
  std::optional<ZodiacSign> sign;
};

// Checks each case and prints the month and day of any that fail.
void expect_signs(std::initializer_list<DateCase> cases) {
  for (const DateCase& date : cases) {
    EXPECT_EQ(find_sign(date.month, date.day), date.sign)
        << "month " << date.month << ", day " << date.day;
  }
}

TEST(FindSign, BothSidesOfEveryBoundary) {
  // Each pair is the last day of one sign and the first day of the next, at all twelve boundaries.
  expect_signs({
      {3, 20, Pisces},    {3, 21, Aries},        {4, 19, Aries},        {4, 20, Taurus},
      {5, 20, Taurus},    {5, 21, Gemini},       {6, 21, Gemini},       {6, 22, Cancer},
      {7, 22, Cancer},    {7, 23, Leo},          {8, 22, Leo},          {8, 23, Virgo},
      {9, 22, Virgo},     {9, 23, Libra},        {10, 22, Libra},       {10, 23, Scorpio},
      {11, 21, Scorpio},  {11, 22, Sagittarius}, {12, 21, Sagittarius}, {12, 22, Capricorn},
      {1, 19, Capricorn}, {1, 20, Aquarius},     {2, 18, Aquarius},     {2, 19, Pisces},
  });
}

TEST(FindSign, TurnOfTheYearAndLeapDay) {
  expect_signs({{12, 31, Capricorn}, {1, 1, Capricorn}, {2, 29, Pisces}});
}

TEST(FindSign, MonthOutsideTheYearHasNoSign) {
  // The extreme int32 values check that no month or day arithmetic overflows before the month is
  // rejected.
  for (const std::int32_t month : {0, 13, -1, int32_min, int32_max}) {
    for (const std::int32_t day : {int32_min, -1, 0, 1, 15, 20, 31, int32_max}) {
      EXPECT_EQ(find_sign(month, day), std::nullopt) << "month " << month << ", day " << day;
    }
  }
}

// The sign whose span ends in each month (index 0 is January) and the one that begins in it.
constexpr std::array<ZodiacSign, 12> ends_in_month{Capricorn, Aquarius, Pisces,  Aries,
                                                   Taurus,    Gemini,   Cancer,  Leo,
                                                   Virgo,     Libra,    Scorpio, Sagittarius};
// For example, April (index 3) ends Aries on the 19th and begins Taurus on the 20th.
constexpr std::array<ZodiacSign, 12> begins_in_month{Aquarius, Pisces,  Aries,       Taurus,
                                                     Gemini,   Cancer,  Leo,         Virgo,
                                                     Libra,    Scorpio, Sagittarius, Capricorn};

TEST(FindSign, DaysBelowTheMonthBelongToTheSignEndingInIt) {
  for (std::size_t at = 0; at < 12; ++at) {
    const auto month = static_cast<std::int32_t>(at + 1);
    for (const std::int32_t day : {0, -1, -31, int32_min}) {
      EXPECT_EQ(find_sign(month, day), ends_in_month[at]) << month << "/" << day;
    }
  }
}

TEST(FindSign, DaysBeyondTheMonthBelongToTheSignBeginningInIt) {
  for (std::size_t at = 0; at < 12; ++at) {
    const auto month = static_cast<std::int32_t>(at + 1);
    for (const std::int32_t day : {32, 100, int32_max}) {
      EXPECT_EQ(find_sign(month, day), begins_in_month[at]) << month << "/" << day;
    }
  }
  // Dates that do not exist still follow the boundary: 31 April is past the 20th, so it gives
  // Taurus. Likewise 30 February is past the 19th and gives Pisces.
  expect_signs({{4, 31, Taurus},
                {6, 31, Cancer},
                {9, 31, Libra},
                {11, 31, Sagittarius},
                {2, 30, Pisces},
                {2, 31, Pisces},
                {1, 32, Aquarius}});
}

}  // namespace
}  // namespace zodiac
