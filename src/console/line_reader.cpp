#include "console/line_reader.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "console/console_line.h"
#include "console/encodings.h"

namespace zodiac {
namespace {

constexpr char32_t replacement_character = 0xFFFD;
constexpr char16_t line_feed = 0x000A;

// The most UTF-8 that one unit puts: U+FFFD for the lone high surrogate before it,
// then a character of the BMP, 3 bytes each. A pair puts 4 bytes, and no U+FFFD.
constexpr std::size_t most_put_by_one_unit = 6;

constexpr bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Whether `line` keeps nothing more of whatever follows: all its bytes are kept, and
// it is no line of digits alone (a CR may end it), whose digits kept may still
// change as more come (console_line.h).
bool keeps_nothing_more(const ConsoleLine& line) {
  std::string_view text = line.text();
  if (text.size() < max_line_bytes) return false;
  if (text.back() == '\r') text.remove_suffix(1);
  return std::any_of(text.begin(), text.end(), [](char byte) { return byte < '0' || byte > '9'; });
}

}  // namespace

std::size_t Utf16Line::take(std::string_view bytes, ConsoleLine& line, bool& ended) noexcept {
  ended = false;
  std::size_t used = 0;
  while (used < bytes.size() && !ended) {
    std::string_view rest = bytes;
    rest.remove_prefix(used);
    used += line_kept_ ? skip(rest, ended) : decode(rest, line, ended);
  }
  return used;
}

// Decodes until the line ends, `bytes` end, or the line keeps nothing more.
std::size_t Utf16Line::decode(std::string_view bytes, ConsoleLine& line, bool& ended) noexcept {
  std::size_t used = 0;
  while (used < bytes.size()) {
    if (used_ + most_put_by_one_unit > utf8_.size()) {
      flush(line);
      if (line_kept_) break;
    }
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

// Looks through the rest of a line that keeps nothing more for its end, as fast as
// memory is read: nothing of it is decoded, for nothing of it would be kept.
std::size_t Utf16Line::skip(std::string_view bytes, bool& ended) noexcept {
  high_surrogate_ = 0;
  std::size_t from = 0;
  if (holds_byte_) {
    holds_byte_ = false;
    from = 1;
    const char pair[] = {static_cast<char>(held_byte_), bytes.front()};
    if (find_utf16_line_end({pair, 2}, big_endian_) == 0) {
      ended = true;
      return from;
    }
  }
  bytes.remove_prefix(from);
  const std::size_t line_end = find_utf16_line_end(bytes, big_endian_);
  if (line_end != std::string_view::npos) {
    ended = true;
    return from + line_end + 2;
  }
  if (bytes.size() % 2 != 0) {
    held_byte_ = static_cast<unsigned char>(bytes.back());
    holds_byte_ = true;
  }
  return from + bytes.size();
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
  line_kept_ = keeps_nothing_more(line);
}

}  // namespace zodiac
