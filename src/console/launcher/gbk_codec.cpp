#include "console/launcher/gbk_codec.h"

#include <array>
#include <cstdint>

namespace zodiac::launcher {
namespace {

constexpr unsigned first_lead = 0x81;
constexpr unsigned first_trail = 0x40;
constexpr unsigned trails_per_lead = 0xFE - first_trail;  // 0x40-0xFE without 0x7F.
constexpr char32_t replacement = 0xFFFD;

constexpr std::uint16_t gbk_characters[] = {
#include "gbk_table.inc"
};
static_assert(std::size(gbk_characters) == (0xFE - first_lead + 1) * trails_per_lead);

bool is_lead(unsigned byte) { return byte >= first_lead && byte <= 0xFE; }
bool is_trail(unsigned byte) { return byte >= first_trail && byte <= 0xFE && byte != 0x7F; }

std::size_t index_of(unsigned lead, unsigned trail) {
  return (lead - first_lead) * trails_per_lead + (trail - first_trail) - (trail > 0x7F ? 1 : 0);
}

// The GBK code of each character of the Basic Multilingual Plane, or 0. Built on
// first use, in the relay only: a run that goes straight to the program never
// touches it, nor pays for its pages.
const std::array<std::uint16_t, 0x10000>& gbk_codes() {
  static std::array<std::uint16_t, 0x10000> codes{};
  static bool built = false;
  if (!built) {
    for (unsigned lead = first_lead; lead <= 0xFE; ++lead) {
      for (unsigned trail = first_trail; trail <= 0xFE; ++trail) {
        if (!is_trail(trail)) continue;
        const std::uint16_t character = gbk_characters[index_of(lead, trail)];
        // Where two codes share a character, the first one stands for it.
        if (character != 0 && codes[character] == 0) {
          codes[character] = static_cast<std::uint16_t>(lead << 8 | trail);
        }
      }
    }
    built = true;
  }
  return codes;
}

// Puts `character` (of the Basic Multilingual Plane) at `out` in UTF-8; past it.
char* put_utf8(char32_t character, char* out) {
  if (character < 0x80) {
    *out++ = static_cast<char>(character);
  } else if (character < 0x800) {
    *out++ = static_cast<char>(0xC0 | character >> 6);
    *out++ = static_cast<char>(0x80 | (character & 0x3F));
  } else {
    *out++ = static_cast<char>(0xE0 | character >> 12);
    *out++ = static_cast<char>(0x80 | (character >> 6 & 0x3F));
    *out++ = static_cast<char>(0x80 | (character & 0x3F));
  }
  return out;
}

// Puts `character` at `out` in GBK, or '?' where GBK lacks it; past it.
char* put_gbk(char32_t character, char* out) {
  if (character < 0x80) {
    *out++ = static_cast<char>(character);
    return out;
  }
  const std::uint16_t code = character <= 0xFFFF ? gbk_codes()[character] : 0;
  if (code == 0) {
    *out++ = '?';
    return out;
  }
  *out++ = static_cast<char>(code >> 8);
  *out++ = static_cast<char>(code & 0xFF);
  return out;
}

}  // namespace

std::size_t GbkToUtf8::convert(std::string_view gbk, char* utf8) {
  char* out = utf8;
  for (const char c : gbk) {
    const unsigned byte = static_cast<unsigned char>(c);
    if (lead_ != 0) {
      const unsigned lead = lead_;
      lead_ = 0;
      if (is_trail(byte)) {
        const char32_t character = gbk_characters[index_of(lead, byte)];
        out = put_utf8(character != 0 ? character : replacement, out);
        continue;
      }
      out = put_utf8(replacement, out);  // The byte after a lone lead byte stands on its own.
    }
    if (byte < 0x80) {
      *out++ = c;
    } else if (is_lead(byte)) {
      lead_ = static_cast<unsigned char>(byte);
    } else {
      out = put_utf8(replacement, out);
    }
  }
  return static_cast<std::size_t>(out - utf8);
}

std::size_t GbkToUtf8::finish(char* utf8) {
  const bool cut_short = lead_ != 0;
  lead_ = 0;
  return cut_short ? static_cast<std::size_t>(put_utf8(replacement, utf8) - utf8) : 0;
}

std::size_t Utf8ToGbk::convert(std::string_view utf8, char* gbk) {
  char* out = gbk;
  for (const char c : utf8) {
    const unsigned byte = static_cast<unsigned char>(c);
    if (missing_ > 0) {
      if ((byte & 0xC0) == 0x80) {
        character_ = character_ << 6 | (byte & 0x3F);
        if (--missing_ == 0) {
          const bool valid = character_ >= least_ && character_ <= 0x10FFFF &&
                             (character_ < 0xD800 || character_ > 0xDFFF);
          out = put_gbk(valid ? character_ : U'?', out);
        }
        continue;
      }
      missing_ = 0;
      *out++ = '?';  // A sequence cut short; the byte that cut it starts afresh.
    }
    if (byte < 0x80) {
      *out++ = c;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      character_ = byte & 0x1F;
      missing_ = 1;
      least_ = 0x80;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      character_ = byte & 0x0F;
      missing_ = 2;
      least_ = 0x800;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      character_ = byte & 0x07;
      missing_ = 3;
      least_ = 0x10000;
    } else {
      *out++ = '?';
    }
  }
  return static_cast<std::size_t>(out - gbk);
}

std::size_t Utf8ToGbk::finish(char* gbk) {
  const bool cut_short = missing_ > 0;
  missing_ = 0;
  if (cut_short) *gbk = '?';
  return cut_short ? 1 : 0;
}

}  // namespace zodiac::launcher
