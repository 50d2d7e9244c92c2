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

}  // namespace zodiac
