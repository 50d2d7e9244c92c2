#pragma once

#include <cstddef>
#include <string_view>

namespace zodiac {

// Where a text may be cut in two without cutting a character, in GBK and in UTF-16.

// The longest start of the GBK `text` of at most `limit` bytes (at least 2) that ends
// between two characters. A lead byte at the very end of `text` counts as a character.
constexpr std::size_t whole_gbk_characters(std::string_view text, std::size_t limit) {
  std::size_t end = 0;
  while (end < text.size()) {
    const auto byte = static_cast<unsigned char>(text[end]);
    const std::size_t next = end + (byte >= 0x81 && byte <= 0xFE ? 2 : 1);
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
