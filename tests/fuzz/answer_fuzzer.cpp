// Converts arbitrary answer text, and arbitrary doubles, to whole numbers and
// checks the results against what the C++ language itself defines.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "console/console.h"
#include "console/text_to_number.h"
#include "consultation/answer_conversion.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// What truncate_to_int32 must give, by way of the conversions the language
// defines: double to int64 for values in range, then modular int64 to int32.
std::int32_t expected_truncation(double x) {
  constexpr double two_to_63 = 9223372036854775808.0;
  if (!std::isfinite(x) || x >= two_to_63 || x < -two_to_63) return 0;
  return static_cast<std::int32_t>(static_cast<std::int64_t>(x));
}

// The value of `text` when it is nothing but up to 15 ASCII digits, or -1.
double plain_digits_value(std::string_view text) {
  if (text.empty() || text.size() > 15) return -1;
  double value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // The text as an answer line that the console hands over.
  zodiac::ConsoleLine line;
  line.append(text);
  const double number = zodiac::text_to_number(line);
  require(zodiac::truncate_to_int32(number) == expected_truncation(number));
  if (const double digits = plain_digits_value(text); digits >= 0) require(number == digits);

  // As typed at a terminal whose erases take back bytes: one more reading, which
  // changes nothing of a text without a byte beyond ASCII.
  line.set_erases(zodiac::Erases::Bytes);
  const double typed = zodiac::text_to_number(line);
  if (!std::isnan(number)) {
    const bool ascii = std::all_of(text.begin(), text.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii) require(typed == number);
  }

  if (size >= sizeof(double)) {
    double raw = 0;
    std::memcpy(&raw, data, sizeof raw);
    require(zodiac::truncate_to_int32(raw) == expected_truncation(raw));
  }
  return 0;
}
