#include "console/encodings.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "support/gbk.h"

namespace zodiac {
namespace {

TEST(CharacterLength, GbkLeadBytesRunFrom0x81To0xFE) {
  const struct {
    char first;
    std::size_t length;
  } cases[] = {
      {'\0', 1},   {'a', 1},    {'\x7F', 1}, {'\x80', 1},
      {'\x81', 2}, {'\xB6', 2}, {'\xFE', 2}, {'\xFF', 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gbk_character_length(c.first), c.length) << int(static_cast<unsigned char>(c.first));
  }
}

TEST(CharacterLength, Utf8FirstBytesAnnounceTheirLength) {
  const struct {
    char first;
    std::size_t length;
  } cases[] = {
      {'a', 1},    {'\x7F', 1}, {'\x80', 1}, {'\xBF', 1}, {'\xC0', 1}, {'\xC1', 1}, {'\xC2', 2},
      {'\xDF', 2}, {'\xE0', 3}, {'\xEF', 3}, {'\xF0', 4}, {'\xF4', 4}, {'\xF5', 1}, {'\xFF', 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_character_length(c.first), c.length) << int(static_cast<unsigned char>(c.first));
  }
}

// Each text is a view that ends before the rest of its character: what lies past the
// view is no part of it.
TEST(Utf8CutShortLength, CountsTheBytesOfACharacterCutShortWithinTheText) {
  const std::string bytes = "\xE4\xB8\x89\xF0\x9F\x98\x80";  // 三, then 😀.
  const struct {
    std::size_t start;
    std::size_t size;
    std::size_t cut_short;
  } cases[] = {
      {0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {0, 3, 0}, {0, 4, 0}, {1, 2, 0},
      {3, 1, 1}, {3, 2, 2}, {3, 3, 3}, {3, 4, 0}, {2, 2, 0},
  };
  for (const auto& c : cases) {
    const std::string_view text(bytes.data() + c.start, c.size);
    EXPECT_EQ(utf8_cut_short_length(text), c.cut_short) << c.start << "+" << c.size;
  }
  EXPECT_EQ(utf8_cut_short_length("\xE4\x41\x89"), 1u);  // A byte that continues nothing ends it.
}

TEST(Utf8WholeCharacterLength, CountsACharacterWithEveryByteItAnnounces) {
  const struct {
    std::string_view text;
    std::size_t whole;
  } cases[] = {
      {"", 0},
      {"4x", 1},
      {"\xC3\xA9x", 2},         // é
      {"\xE4\xB8\x89", 3},      // 三
      {"\xF0\x9F\x98\x80", 4},  // 😀
      {"\xE4\xB8", 0},          // 三 cut short
      {"\xE4\xB8"
       "4",
       0},
      {"\xCA\xC7", 0},  // 是 in GBK: a first byte, then another
      {"\xB8\x89", 0},  // A continuation byte starts none.
      {"\xC0\xB2", 0},  // Nor does C0, F5 or FF.
      {"\xF5\x80\x80\x80", 0},
      {"\xFF", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf8_whole_character_length(c.text), c.whole) << ::testing::PrintToString(c.text);
  }
}

TEST(WholeGbkCharacters, CutsOnlyBetweenCharacters) {
  const std::string text =
      "a\xCA\xAE\xB6\xFE"
      "b";  // a, two Chinese characters, b
  const std::size_t expected[] = {0, 0, 1, 3, 3, 5, 6, 6};
  for (std::size_t limit = 2; limit < std::size(expected); ++limit) {
    EXPECT_EQ(whole_gbk_characters(text, limit), expected[limit]) << "limit " << limit;
  }
}

TEST(WholeGbkCharacters, TellsTrailBytesFromLeadBytes) {
  // The trail byte of each character is itself a lead byte value.
  const std::string text = "\xB6\xB6\xB6\xB6\xB6\xB6";
  EXPECT_EQ(whole_gbk_characters(text, 5), 4u);
  EXPECT_EQ(whole_gbk_characters("x\xB6\xB6\xB6\xB6", 4), 3u);
}

TEST(WholeGbkCharacters, ALeadByteAtTheEndIsACharacter) {
  EXPECT_EQ(whole_gbk_characters("ab\xB6", 8), 3u);
  EXPECT_EQ(whole_gbk_characters("\xB6", 2), 1u);
}

// 0x80 and 0xFF lead no character, so they never hold back the byte after them.
TEST(WholeGbkCharacters, BytesOutsideTheLeadRangeAreCharactersOfTheirOwn) {
  EXPECT_EQ(whole_gbk_characters("a\x80\xB6\xB6", 2), 2u);
  EXPECT_EQ(whole_gbk_characters("a\xFF\xB6\xB6", 2), 2u);
  EXPECT_EQ(whole_gbk_characters("a\x81\xB6\xB6", 2), 1u);
}

// A console is written a long text a piece at a time, each converted on its own into
// a buffer of 512 UTF-16 units: wherever the 512th byte falls, on a character's first
// byte or its second, each piece fits and converts whole, and together they are the
// text. A piece that the console refuses ends the writing.
TEST(ForEachGbkPiece, ALongTextArrivesWholeInPiecesThatEachConvert) {
  std::string chinese;
  for (int i = 0; i < 400; ++i) chinese += test_support::gbk("李");
  for (const std::string& text : {chinese + "end", "x" + chinese}) {
    SCOPED_TRACE(text.size());
    std::vector<std::string> pieces;
    EXPECT_TRUE(for_each_gbk_piece(text, 512, [&](std::string_view piece) {
      pieces.emplace_back(piece);
      return true;
    }));
    EXPECT_GT(pieces.size(), 1u);
    std::string joined;
    std::string shown;
    for (const std::string& piece : pieces) {
      EXPECT_LE(piece.size(), 512u);
      joined += piece;
      EXPECT_NO_THROW(shown += test_support::utf8(piece)) << test_support::readable(piece);
    }
    EXPECT_TRUE(joined == text) << "the pieces are not the text";
    EXPECT_TRUE(shown == test_support::utf8(text)) << "the pieces show another text";
  }

  int taken = 0;
  EXPECT_FALSE(
      for_each_gbk_piece(chinese + chinese, 512, [&](std::string_view) { return ++taken < 2; }));
  EXPECT_EQ(taken, 2);
}

TEST(WholeUtf16Characters, KeepsBackOnlyAPairWhoseEndIsMissing) {
  EXPECT_EQ(whole_utf16_characters(L""), 0u);
  EXPECT_EQ(whole_utf16_characters(L"ab"), 2u);
  EXPECT_EQ(whole_utf16_characters(std::wstring{L'a', wchar_t(0xD840)}), 1u);
  EXPECT_EQ(whole_utf16_characters(std::wstring{L'a', wchar_t(0xD840), wchar_t(0xDC00)}), 3u);
  EXPECT_EQ(whole_utf16_characters(std::wstring{wchar_t(0xDBFF)}), 0u);
  EXPECT_EQ(whole_utf16_characters(std::wstring{L'a', wchar_t(0xD800)}), 1u);
  EXPECT_EQ(whole_utf16_characters(std::wstring{wchar_t(0xDC00)}), 1u);
  EXPECT_EQ(whole_utf16_characters(std::wstring{wchar_t(0xD7FF)}), 1u);
}

}  // namespace
}  // namespace zodiac
