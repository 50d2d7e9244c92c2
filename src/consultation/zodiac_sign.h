#pragma once

#include <cstddef>
#include <cstdint>

namespace zodiac {

// The twelve sun signs, in the order of the rule table and of the message catalogue.
enum class ZodiacSign : std::uint8_t {
  Aries,
  Taurus,
  Gemini,
  Cancer,
  Leo,
  Virgo,
  Libra,
  Scorpio,
  Sagittarius,
  Capricorn,
  Aquarius,
  Pisces,
};

inline constexpr std::size_t sign_count = 12;
static_assert(static_cast<std::size_t>(ZodiacSign::Pisces) + 1 == sign_count,
              "sign_count must follow the last sign");

}  // namespace zodiac
