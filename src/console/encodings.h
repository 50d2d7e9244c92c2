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

constexpr bool is_utf8_continuation_byte(char byte) {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// How many bytes at the start of `text` are a UTF-8 character cut short: a lead byte
// followed by fewer continuation bytes than it announces, as a terminal without
// IUTF8 leaves a character that an erase took back one byte of. 0 where `text`
// starts with anything else.
constexpr std::size_t utf8_cut_short_length(std::string_view text) {
  if (text.empty()) return 0;
  const std::size_t announced = utf8_character_length(text.front());
  std::size_t length = 1;
  while (length < announced && length < text.size() && is_utf8_continuation_byte(text[length])) {
    ++length;
  }
  return length < announced ? length : 0;
}

// How many bytes at the start of `text` are one whole UTF-8 character: an ASCII byte,
// or a first byte followed by every continuation byte it announces. 0 where `text`
// starts with anything else: a character cut short, or a byte that starts none.
constexpr std::size_t utf8_whole_character_length(std::string_view text) {
  if (text.empty()) return 0;
  if (static_cast<unsigned char>(text.front()) < 0x80) return 1;
  const std::size_t announced = utf8_character_length(text.front());
  if (announced == 1 || text.size() < announced) return 0;
  for (std::size_t at = 1; at < announced; ++at) {
    if (!is_utf8_continuation_byte(text[at])) return 0;
  }
  return announced;
}

// The UTF-8 bytes of `code_point` (at most U+10FFFF, no surrogate) into `out`, which
// holds at least 4; gives how many.
constexpr std::size_t encode_utf8(char32_t code_point, char* out) {
  const auto byte = [](char32_t value) {
    return static_cast<char>(static_cast<unsigned char>(value));
  };
  if (code_point < 0x80) {
    out[0] = byte(code_point);
    return 1;
  }
  if (code_point < 0x800) {
    out[0] = byte(0xC0 | (code_point >> 6));
    out[1] = byte(0x80 | (code_point & 0x3F));
    return 2;
  }
  if (code_point < 0x10000) {
    out[0] = byte(0xE0 | (code_point >> 12));
    out[1] = byte(0x80 | ((code_point >> 6) & 0x3F));
    out[2] = byte(0x80 | (code_point & 0x3F));
    return 3;
  }
  out[0] = byte(0xF0 | (code_point >> 18));
  out[1] = byte(0x80 | ((code_point >> 12) & 0x3F));
  out[2] = byte(0x80 | ((code_point >> 6) & 0x3F));
  out[3] = byte(0x80 | (code_point & 0x3F));
  return 4;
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

// Hands the GBK `text` to `take` in pieces of at most `limit` bytes (at least 2), each
// ending between two characters, so that each converts on its own; stops at the first
// piece `take` refuses (returns false for). True when it took every piece.
template <class Take>
constexpr bool for_each_gbk_piece(std::string_view text, std::size_t limit, Take take) {
  while (!text.empty()) {
    const std::size_t piece = whole_gbk_characters(text, limit);
    if (!take(std::string_view(text.data(), piece))) return false;
    text.remove_prefix(piece);
  }
  return true;
}

// The start of the UTF-16 `units` that holds whole characters: all of them but a
// high surrogate at the end, whose low half has yet to come.
constexpr std::size_t whole_utf16_characters(std::wstring_view units) {
  const bool split_pair = !units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF;
  return units.size() - (split_pair ? 1 : 0);
}

}  // namespace zodiac
