/*
 * Converts text between GBK and UTF-8 with the platform's codec (code page 936 through UTF-16 on
 * Windows, iconv elsewhere), lays UTF-16 out after a byte order mark, and splits, searches and
 * prints GBK text for test assertions. Each conversion returns the whole text converted or throws
 * std::runtime_error, so a test never gets half a result. readable decodes one character at a time
 * through utf8, gbk_find walks the cuts made by gbk_characters, and same_gbk uses readable to show
 * a failed comparison.
 */
#include "support/gbk.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <iconv.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <stdexcept>

#include "console/encodings.h"

namespace zodiac::test_support {
namespace {

enum class Encoding { Utf8, Gbk };

#if defined(_WIN32)

// 936 is the Windows code page for GBK; anything else is taken as UTF-8.
UINT code_page(Encoding encoding) { return encoding == Encoding::Gbk ? 936 : CP_UTF8; }

// `text` from one encoding to the other, through UTF-16.
std::string convert(std::string_view text, Encoding from, Encoding to) {
  // Returned early because MultiByteToWideChar reports an empty input as a failure, with 0
  // characters.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  // Each input byte gives at most one UTF-16 unit, so as many units as bytes always suffice.
  std::wstring wide(text.size(), L'\0');
  const int characters = ::MultiByteToWideChar(code_page(from), MB_ERR_INVALID_CHARS, text.data(),
                                               size, wide.data(), size);
  if (characters == 0) throw std::runtime_error("not in the encoding it claims");
  // Each UTF-16 unit here needs at most three bytes in either target, so three times the input's
  // bytes is enough.
  std::string out(text.size() * 3, '\0');
  BOOL lossy = FALSE;
  const bool to_gbk = to == Encoding::Gbk;
  // Without WC_NO_BEST_FIT_CHARS and the lossy flag, a character with no GBK form would become a
  // look-alike or the default character without an error. The flag pointer is passed only for GBK,
  // since Windows rejects it for UTF-8.
  const int bytes = ::WideCharToMultiByte(
      code_page(to), to_gbk ? WC_NO_BEST_FIT_CHARS : 0, wide.data(), characters, out.data(),
      static_cast<int>(out.size()), nullptr, to_gbk ? &lossy : nullptr);
  if (bytes == 0 || lossy) throw std::runtime_error("not encodable");
  out.resize(static_cast<std::size_t>(bytes));
  return out;
}

#else

const char* name(Encoding encoding) { return encoding == Encoding::Gbk ? "GBK" : "UTF-8"; }

std::string convert(std::string_view text, Encoding from, Encoding to) {
  // iconv_open takes the target first and the source second.
  const iconv_t codec = ::iconv_open(name(to), name(from));
  if (codec == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no GBK codec");
  std::string in(text);
  // A two-byte GBK character becomes at most three UTF-8 bytes, and UTF-8 to GBK only shrinks, so
  // three bytes per input byte is enough; the extra byte keeps the buffer non-empty for an empty
  // input.
  std::string out(in.size() * 3 + 1, '\0');
  char* in_at = in.data();
  std::size_t in_left = in.size();
  char* out_at = out.data();
  std::size_t out_left = out.size();
  const std::size_t status = ::iconv(codec, &in_at, &in_left, &out_at, &out_left);
  ::iconv_close(codec);
  // An incomplete character at the end leaves bytes unread without an error.
  if (status == static_cast<std::size_t>(-1) || in_left != 0) {
    throw std::runtime_error("not in the encoding it claims, or not encodable");
  }
  // out_left is what iconv did not fill, so the text kept is only what it wrote.
  out.resize(out.size() - out_left);
  return out;
}

#endif

// Shows one byte of a text that is no GBK character: a C escape for the common controls, a quote
// and a backslash, the byte itself for other printable ASCII, and \xNN in upper-case hex for the
// rest.
void append_escaped(std::string& out, unsigned char byte) {
  switch (byte) {
    case '\n':
      out += "\\n";
      return;
    case '\r':
      out += "\\r";
      return;
    case '\t':
      out += "\\t";
      return;
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    default:
      break;
  }
  if (byte >= 0x20 && byte < 0x7F) {
    out += static_cast<char>(byte);
  } else {
    // Four characters for "\xNN" and one for the terminating NUL.
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02X", byte);
    out += escape;
  }
}

}  // namespace

std::string gbk(std::string_view utf8) { return convert(utf8, Encoding::Utf8, Encoding::Gbk); }

std::string utf16_bytes(std::u16string_view units, bool big_endian) {
  // FE FF is the big-endian mark and FF FE the little-endian one; each unit then goes high byte
  // first or low byte first to match.
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : units) {
    const auto high = static_cast<char>(unit >> 8);
    const auto low = static_cast<char>(unit & 0xFF);
    bytes += big_endian ? high : low;
    bytes += big_endian ? low : high;
  }
  return bytes;
}

#if defined(_WIN32)

std::string utf16(std::string_view utf8, bool big_endian) {
  // The mark alone for an empty text, since MultiByteToWideChar fails on zero bytes.
  if (utf8.empty()) return utf16_bytes({}, big_endian);
  const int size = static_cast<int>(utf8.size());
  std::wstring wide(utf8.size(), L'\0');
  const int units =
      ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), size);
  if (units == 0) throw std::runtime_error("not UTF-8");
  // Only the first `units` wide characters were written; the rest of the buffer is zeros.
  std::u16string units16(wide.begin(), wide.begin() + units);
  return utf16_bytes(units16, big_endian);
}

#else

std::string utf16(std::string_view utf8, bool big_endian) {
  // UTF-16LE names the byte order, so iconv writes the units without a mark of its own;
  // utf16_bytes then adds the mark asked for.
  const iconv_t codec = ::iconv_open("UTF-16LE", "UTF-8");
  if (codec == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("no UTF-16 codec");
  std::string in(utf8);
  // Each UTF-8 byte gives at most one UTF-16 unit (four bytes give two), so one unit per input
  // byte plus one is enough.
  std::u16string out(in.size() + 1, u'\0');
  char* in_at = in.data();
  std::size_t in_left = in.size();
  auto* out_at = reinterpret_cast<char*>(out.data());
  std::size_t out_left = out.size() * sizeof(char16_t);
  const std::size_t status = ::iconv(codec, &in_at, &in_left, &out_at, &out_left);
  ::iconv_close(codec);
  if (status == static_cast<std::size_t>(-1) || in_left != 0) throw std::runtime_error("not UTF-8");
  // out_left counts bytes, so it is divided into units before the unused tail is cut off.
  out.resize(out.size() - out_left / sizeof(char16_t));
  return utf16_bytes(out, big_endian);
}

#endif

std::string utf8(std::string_view gbk_text) {
  return convert(gbk_text, Encoding::Gbk, Encoding::Utf8);
}

std::string readable(std::string_view gbk_text) {
  std::string out = "\"";
  while (!gbk_text.empty()) {
    const auto lead = static_cast<unsigned char>(gbk_text[0]);
    // A lead byte with a byte after it is tried as a two-byte character; one at the very end is
    // escaped alone. For "\xFF\xBD\xF0\x01\xBD", FF is escaped, BD F0 decodes, 01 is escaped, and
    // the final BD has no partner, so the result is "\xFF金\x01\xBD".
    if (is_gbk_lead_byte(gbk_text[0]) && gbk_text.size() >= 2) {
      try {
        out += utf8(gbk_text.substr(0, 2));
        gbk_text.remove_prefix(2);
        continue;
      } catch (const std::runtime_error&) {
        // Not a character: the lead byte is shown alone, and the next one looked at again.
      }
    }
    append_escaped(out, lead);
    gbk_text.remove_prefix(1);
  }
  return out + "\"";
}

std::vector<std::string_view> gbk_characters(std::string_view text) {
  std::vector<std::string_view> characters;
  while (!text.empty()) {
    // The width comes from the lead byte alone; at the end of a cut-off text the last piece may be
    // shorter than that width.
    const std::size_t width = gbk_character_length(text[0]);
    characters.push_back(text.substr(0, width));
    // The min keeps remove_prefix within the text when its last character lacks its trail byte.
    text.remove_prefix(std::min(width, text.size()));
  }
  return characters;
}

// Tries `needle` only at the offsets where gbk_characters begins a character, so a match that
// starts on a trail byte is passed over. In "\xBD\xF0\xC5\xA3" the bytes F0 C5 sit at offset 1,
// which is not tried, so the result is npos.
std::size_t gbk_find(std::string_view text, std::string_view needle) {
  std::size_t at = 0;
  for (const std::string_view character : gbk_characters(text)) {
    if (text.substr(at).starts_with(needle)) return at;
    at += character.size();
  }
  return std::string_view::npos;
}

::testing::AssertionResult same_gbk(const char* actual_expression, const char* expected_expression,
                                    std::string_view actual, std::string_view expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // std::mismatch with both ends stops at the first differing byte, or at the end of the shorter
  // text when one is a prefix of the other, which gives the offset reported.
  const auto parted = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
  return ::testing::AssertionFailure()
         << actual_expression << " is not the GBK text " << expected_expression
         << "; they part at byte " << (parted.first - actual.begin()) << " (shown in UTF-8)\n"
         << "  actual:   " << readable(actual) << "\n"
         << "  expected: " << readable(expected);
}

}  // namespace zodiac::test_support
