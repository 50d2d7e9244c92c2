#pragma once

#include <cstddef>
#include <string_view>

namespace zodiac {

// The rules of the encodings that the program reads and writes, each in one place.

// GBK (code page 936): a byte from 0x81 to 0xFE leads a two-byte character; any other
// byte is a character of its own. So a text is cut into characters from its start,
// since a trail byte may take any value from 0x40 to 0xFE, a lead byte's among them.
constexpr bool is_gbk_lead_byte(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value >= 0x81 && value <= 0xFE;
}
constexpr std::size_t gbk_character_length(char first) { return is_gbk_lead_byte(first) ? 2 : 1; }

// UTF-8: the length that a character's first byte announces; a byte that can start
// no character (a continuation byte, 0xF5 to 0xFF) counts as one of its own.
constexpr std::size_t utf8_character_length(char first) {
  const auto value = static_cast<unsigned char>(first);
  if (value >= 0xC2 && value <= 0xDF) return 2;
  if (value >= 0xE0 && value <= 0xEF) return 3;
  if (value >= 0xF0 && value <= 0xF4) return 4;
  return 1;
}

// The longest start of the GBK `text` of at most `limit` bytes (at least 2) that ends
// between two characters. A lead byte at the very end of `text` counts as a character.
constexpr std::size_t whole_gbk_characters(std::string_view text, std::size_t limit) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next = end + gbk_character_length(text[end]);
    if (next > limit) break;
    end = next;
  }
  return end < text.size() ? end : text.size();
}

// The start of the UTF-16 `units` that holds whole characters: all of them but a
// high surrogate at the end, whose low half has yet to come.
constexpr std::size_t whole_utf16_characters(std::wstring_view units) {
  const bool split_pair = !units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF;
  return units.size() - (split_pair ? 1 : 0);
}

}  // namespace zodiac
