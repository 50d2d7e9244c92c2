#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/text.h"
#include "consultation/zodiac_sign.h"

namespace zodiac {

// One row of the rule table: the span of the year that a sign covers.
struct SignRule {
  ZodiacSign sign;
  std::int32_t start_month;      // The span begins in this month,
  std::int32_t start_day_after;  // on the days strictly after this one,
  std::int32_t end_month;        // and ends in this month,
  std::int32_t end_day_before;   // on the days strictly before this one.
};

inline constexpr std::array<SignRule, sign_count> sign_rules{{
    {ZodiacSign::Aries, 3, 20, 4, 20},
    {ZodiacSign::Taurus, 4, 19, 5, 21},
    {ZodiacSign::Gemini, 5, 20, 6, 22},
    {ZodiacSign::Cancer, 6, 21, 7, 23},
    {ZodiacSign::Leo, 7, 22, 8, 23},
    {ZodiacSign::Virgo, 8, 22, 9, 23},
    {ZodiacSign::Libra, 9, 22, 10, 23},
    {ZodiacSign::Scorpio, 10, 22, 11, 22},
    {ZodiacSign::Sagittarius, 11, 21, 12, 22},
    {ZodiacSign::Capricorn, 12, 21, 1, 20},
    {ZodiacSign::Aquarius, 1, 19, 2, 19},
    {ZodiacSign::Pisces, 2, 18, 3, 21},
}};

// The sign of the first rule that the date matches; none exactly when the month is
// outside 1 to 12. Dates the calendar lacks (day 0, 31 April) are not rejected.
std::optional<ZodiacSign> find_sign(std::int32_t month, std::int32_t day);

// The sign's message.
Text sign_message(ZodiacSign sign);

}  // namespace zodiac
