#include "console/line_reader.h"

#include <cstddef>
#include <string_view>

#include "console/console_line.h"
#include "console/encodings.h"

namespace zodiac {
namespace {

constexpr char32_t replacement_character = 0xFFFD;
constexpr char16_t line_feed = 0x000A;

constexpr bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::size_t Utf16Line::take(std::string_view bytes, ConsoleLine& line, bool& ended) noexcept {
  ended = false;
  std::size_t used = 0;
  while (used < bytes.size()) {
    // Room for the most that one unit puts: U+FFFD for a lone surrogate, then 4 bytes.
    if (used_ + 7 > utf8_.size()) flush(line);
    const auto byte = static_cast<unsigned char>(bytes[used++]);
    if (!holds_byte_) {
      held_byte_ = byte;
      holds_byte_ = true;
      continue;
    }
    holds_byte_ = false;
    const auto unit =
        static_cast<char16_t>(big_endian_ ? (held_byte_ << 8) | byte : (byte << 8) | held_byte_);
    if (high_surrogate_ != 0) {
      const char16_t high = high_surrogate_;
      high_surrogate_ = 0;
      if (is_low_surrogate(unit)) {
        put(0x10000 + ((static_cast<char32_t>(high) - 0xD800) << 10) + (unit - 0xDC00));
        continue;
      }
      put(replacement_character);
    }
    if (unit == line_feed) {
      ended = true;
      break;
    }
    if (is_high_surrogate(unit)) {
      high_surrogate_ = unit;
    } else if (is_low_surrogate(unit)) {
      put(replacement_character);
    } else {
      put(unit);
    }
  }
  flush(line);
  return used;
}

void Utf16Line::finish(ConsoleLine& line) noexcept {
  if (high_surrogate_ != 0) put(replacement_character);
  high_surrogate_ = 0;
  holds_byte_ = false;
  flush(line);
}

void Utf16Line::put(char32_t code_point) noexcept {
  used_ += encode_utf8(code_point, utf8_.data() + used_);
}

void Utf16Line::flush(ConsoleLine& line) noexcept {
  line.append({utf8_.data(), used_});
  used_ = 0;
}

}  // namespace zodiac
