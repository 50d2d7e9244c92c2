#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

// Every conversion between GBK and UTF-8 in the tests goes through here, by the
// platform's own codec (iconv(3), or Windows' code page 936), independently of
// the build's re-encoding of the texts.
namespace zodiac::test_support {

// `utf8` encoded in GBK; throws if it is not UTF-8 or not encodable.
std::string gbk(std::string_view utf8);

// `utf8` in UTF-16 after its byte order mark, as Windows Notepad's "Unicode" saves a
// file (little-endian) or its "Unicode big endian"; throws if it is not UTF-8.
std::string utf16(std::string_view utf8, bool big_endian = false);
// UTF-16 `units`, which need not be well formed, laid out so after the mark.
std::string utf16_bytes(std::u16string_view units, bool big_endian);

// `gbk_text` decoded to UTF-8; throws if it is not GBK.
std::string utf8(std::string_view gbk_text);

// `gbk_text` in UTF-8 for a person to read, quoted: control characters as C escapes,
// and any byte that is not part of a GBK character as \xNN.
std::string readable(std::string_view gbk_text);

// The characters of a GBK text: one byte each for ASCII, two for the rest.
std::vector<std::string_view> gbk_characters(std::string_view text);

// Where `needle` first occurs in `text` on a character boundary, or npos: a plain
// byte search could match a trail byte and the lead byte after it.
std::size_t gbk_find(std::string_view text, std::string_view needle);

// A predicate formatter for EXPECT_PRED_FORMAT2: the GBK texts are the same bytes.
// A failure shows both readably, and the byte offset where they part.
::testing::AssertionResult same_gbk(const char* actual_expression, const char* expected_expression,
                                    std::string_view actual, std::string_view expected);

}  // namespace zodiac::test_support

// EXPECT_EQ for GBK bytes, whose failure a person can read.
#define EXPECT_GBK_EQ(actual, expected) \
  EXPECT_PRED_FORMAT2(::zodiac::test_support::same_gbk, actual, expected)
#define ASSERT_GBK_EQ(actual, expected) \
  ASSERT_PRED_FORMAT2(::zodiac::test_support::same_gbk, actual, expected)
