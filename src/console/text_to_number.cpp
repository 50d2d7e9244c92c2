#include <array>
#include <cstddef>
#include <cstdlib>
#include <span>
#include <string_view>

#include "console/console.h"

namespace zodiac {
namespace {

// GBK bytes of the forms a Chinese input method types in place of ASCII.
constexpr unsigned char fullwidth_space[] = {0xA1, 0xA1};
constexpr unsigned char fullwidth_lead = 0xA3;  // Row of the full-width ASCII forms:
constexpr unsigned char fullwidth_zero = 0xB0;  // 0xA3B0 to 0xA3B9 are the digits.

bool is_gbk_lead(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

// Copies `text` into `out` as ASCII, turning full-width digits and spaces into their
// ASCII forms. Stops at the first other non-ASCII character, which no number holds,
// or when `out` is full. Walks whole GBK characters, so a trail byte is never
// mistaken for the start of one.
std::string_view to_ascii(std::string_view text, std::span<char> out) {
  std::size_t used = 0;
  std::size_t at = 0;
  while (at < text.size() && used < out.size()) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      out[used++] = text[at++];
      continue;
    }
    if (!is_gbk_lead(byte) || at + 1 == text.size()) break;
    const auto trail = static_cast<unsigned char>(text[at + 1]);
    if (byte == fullwidth_space[0] && trail == fullwidth_space[1]) {
      out[used++] = ' ';
    } else if (byte == fullwidth_lead && trail >= fullwidth_zero && trail <= fullwidth_zero + 9) {
      out[used++] = static_cast<char>('0' + (trail - fullwidth_zero));
    } else {
      break;
    }
    at += 2;
  }
  return {out.data(), used};
}

}  // namespace

double text_to_number(std::string_view text) {
  std::array<char, max_line_bytes + 1> buffer;
  const std::string_view ascii = to_ascii(text, std::span(buffer).first(max_line_bytes));
  buffer[ascii.size()] = '\0';
  // The program never sets a locale, so strtod reads numbers the C locale's way.
  return std::strtod(buffer.data(), nullptr);
}

}  // namespace zodiac
