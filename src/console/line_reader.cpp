#include "console/line_reader.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "console/console_line.h"
#include "console/encodings.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zodiac {
namespace {

constexpr char32_t replacement_character = 0xFFFD;
constexpr char16_t line_feed = 0x000A;

// The most UTF-8 that one unit puts: U+FFFD for the lone high surrogate before it,
// then a character of the BMP, 3 bytes each. A pair puts 4 bytes, and no U+FFFD.
constexpr std::size_t most_put_by_one_unit = 6;

constexpr bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Copies the units at the start of the whole units of `bytes` that are ASCII but the
// line feed into `out`, at most `room` of them, and gives how many. A giant line of
// digits must be decoded about as fast as memory is read: with SSE2 (every x86-64),
// 32 units are looked at and narrowed at once; elsewhere blocks of 32 units are
// looked at whole, which compilers turn into vector instructions of their own.
std::size_t narrow_ascii(std::string_view bytes, bool big_endian, char* out, std::size_t room) {
  constexpr std::size_t block = 32;
  const std::size_t units = std::min(bytes.size() / 2, room);
  const char* const data = bytes.data();
  std::size_t at = 0;
#if defined(__SSE2__)
  const __m128i beyond_ascii = _mm_set1_epi16(static_cast<short>(0xFF80));
  const __m128i line_feed_unit = _mm_set1_epi16(0x000A);
  // Eight units, as x86 loads them: little-endian, or with each unit's bytes swapped.
  const auto units_at = [&](std::size_t unit) {
    const __m128i loaded = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 2 * unit));
    return big_endian ? _mm_or_si128(_mm_slli_epi16(loaded, 8), _mm_srli_epi16(loaded, 8)) : loaded;
  };
  for (; units - at >= block; at += block) {
    const __m128i first = units_at(at);
    const __m128i second = units_at(at + 8);
    const __m128i third = units_at(at + 16);
    const __m128i fourth = units_at(at + 24);
    const __m128i all = _mm_or_si128(_mm_or_si128(first, second), _mm_or_si128(third, fourth));
    const __m128i feeds = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(first, line_feed_unit),
                                                    _mm_cmpeq_epi16(second, line_feed_unit)),
                                       _mm_or_si128(_mm_cmpeq_epi16(third, line_feed_unit),
                                                    _mm_cmpeq_epi16(fourth, line_feed_unit)));
    const __m128i others = _mm_or_si128(_mm_and_si128(all, beyond_ascii), feeds);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(others, _mm_setzero_si128())) != 0xFFFF) break;
    // Units below 0x80 pack into their low bytes unchanged.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_packus_epi16(first, second));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at + 16), _mm_packus_epi16(third, fourth));
  }
#endif
  const std::size_t low = big_endian ? 1 : 0;
  const auto other_than_ascii = [&](std::size_t unit) {
    const auto low_byte = static_cast<unsigned char>(data[2 * unit + low]);
    const auto high_byte = static_cast<unsigned char>(data[2 * unit + 1 - low]);
    out[unit] = static_cast<char>(low_byte);
    return static_cast<unsigned char>(high_byte | (low_byte & 0x80) | (low_byte == '\n' ? 1 : 0));
  };
#if !defined(__SSE2__)
  for (; units - at >= block; at += block) {
    unsigned char other = 0;
    for (std::size_t unit = at; unit < at + block; ++unit) other |= other_than_ascii(unit);
    if (other != 0) break;
  }
#endif
  while (at < units && other_than_ascii(at) == 0) ++at;
  return at;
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
    if (!holds_byte_ && high_surrogate_ == 0) {
      const std::size_t ascii =
          narrow_ascii({bytes.data() + used, bytes.size() - used}, big_endian_,
                       utf8_.data() + used_, utf8_.size() - used_);
      used += 2 * ascii;
      used_ += ascii;
      if (ascii > 0) continue;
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
  line_kept_ = line.keeps_nothing_more();
}

}  // namespace zodiac
