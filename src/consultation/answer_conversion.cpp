#include "consultation/answer_conversion.h"

#include <bit>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/text_to_number.h"

namespace zodiac {
namespace {

// The fields of an IEEE 754 double.
constexpr int fraction_bits = 52;
constexpr std::uint64_t fraction_mask = (std::uint64_t{1} << fraction_bits) - 1;
constexpr std::uint64_t exponent_mask = 0x7FF;
constexpr int exponent_bias = 1023;

// Truncation works on the bits of x alone: a cast of NaN or of an out-of-range value
// is undefined, and floating-point comparisons or conversions would depend on the
// rounding mode or raise FE_INVALID. Integer operations do neither.
//
// The result is the low 32 bits of x rounded toward zero, where values that have no
// signed 64-bit form count as -2^63; the low 32 bits of -2^63 are zero.
std::uint32_t low_bits_toward_zero(std::uint64_t bits) {
  const std::uint64_t biased_exponent = (bits >> fraction_bits) & exponent_mask;
  if (biased_exponent == exponent_mask) return 0;  // NaN or an infinity.
  if (biased_exponent < exponent_bias) return 0;   // |x| < 1, zeros and subnormals included.
  const int exponent = static_cast<int>(biased_exponent) - exponent_bias;
  if (exponent >= 63) return 0;  // |x| >= 2^63: -2^63 itself, or out of range.

  const std::uint64_t significand = (bits & fraction_mask) | (std::uint64_t{1} << fraction_bits);
  const std::uint64_t magnitude = exponent >= fraction_bits
                                      ? significand << (exponent - fraction_bits)
                                      : significand >> (fraction_bits - exponent);
  const bool negative = (bits >> 63) != 0;
  return static_cast<std::uint32_t>(negative ? 0 - magnitude : magnitude);
}

}  // namespace

std::int32_t read_whole_number() {
  const std::optional<ConsoleLine> answer = console_read_line();
  const ConsoleLine no_answer;  // Stands in for a line that never came: empty.
  return truncate_to_int32(text_to_number(answer ? *answer : no_answer));
}

std::int32_t truncate_to_int32(double x) {
  // Since C++20 the conversion to a signed type is modular: the wrap is defined.
  return static_cast<std::int32_t>(low_bits_toward_zero(std::bit_cast<std::uint64_t>(x)));
}

}  // namespace zodiac
