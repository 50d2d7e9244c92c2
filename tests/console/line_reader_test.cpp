#include "console/line_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/text_to_number.h"
#include "support/gbk.h"
#include "support/memory_source.h"

namespace zodiac {
namespace {

using test_support::MemorySource;
using test_support::utf16_bytes;

// Every line read from `input` until the end, "<end>" for the end itself.
std::vector<std::string> read_all(std::string_view input, std::size_t window) {
  MemorySource source(input, window);
  LineReader reader(source);
  std::vector<std::string> lines;
  while (const std::optional<ConsoleLine> line = reader.read_line()) {
    lines.emplace_back(line->text());
  }
  lines.emplace_back("<end>");
  return lines;
}

// The first line feed, wherever it lies in a block of 64 bytes or after the last
// whole block, and whatever the alignment of the bytes: the first where there are
// two, npos where there is none.
TEST(FindLineEnd, FindsTheFirstLineFeedAtEveryPlaceAndAlignment) {
  const std::string filler(300, 'x');
  for (std::size_t offset = 0; offset < 16; ++offset) {
    for (std::size_t size = 0; size + offset <= filler.size(); size += 7) {
      const std::string_view bytes = std::string_view(filler).substr(offset, size);
      EXPECT_EQ(find_line_end(bytes), std::string_view::npos) << offset << " " << size;
      for (std::size_t feed = 0; feed < size; ++feed) {
        std::string input = filler;
        input[offset + feed] = '\n';
        if (offset + feed + 1 < input.size()) input[offset + feed + 1] = '\n';
        ASSERT_EQ(find_line_end(std::string_view(input).substr(offset, size)), feed)
            << "offset " << offset << ", size " << size;
      }
    }
  }
}

// The first unit 000A, 0A 00 little-endian and 00 0A big-endian, wherever it lies
// and whatever the alignment of the bytes; the same two bytes at an odd offset are
// halves of two other units, and a lone byte at the end is no unit.
TEST(FindUtf16LineEnd, FindsTheFirstLineFeedUnitAtEvenOffsetsOnly) {
  const std::string filler(300, 'x');
  for (const bool big_endian : {false, true}) {
    const char first = big_endian ? '\0' : '\n';
    const char second = big_endian ? '\n' : '\0';
    for (std::size_t offset = 0; offset < 16; ++offset) {
      for (std::size_t size = 0; size + offset <= filler.size(); size += 7) {
        for (std::size_t at = 0; at + 1 < size; ++at) {
          std::string input = filler;
          input[offset + at] = first;
          input[offset + at + 1] = second;
          const std::size_t expected = at % 2 == 0 ? at : std::string_view::npos;
          ASSERT_EQ(find_utf16_line_end(std::string_view(input).substr(offset, size), big_endian),
                    expected)
              << "big endian " << big_endian << ", offset " << offset << ", size " << size;
        }
        if (size % 2 != 0) {
          std::string input = filler;
          input[offset + size - 1] = first;
          input[offset + size] = second;
          EXPECT_EQ(find_utf16_line_end(std::string_view(input).substr(offset, size), big_endian),
                    std::string_view::npos)
              << "a lone last byte, offset " << offset << ", size " << size;
        }
      }
    }
  }
}

TEST(ReadLine, SplitsAtLineFeedsWhereverTheInputIsCut) {
  const std::string input = "name\n\n4\r\n25 \nlast";
  const std::vector<std::string> expected{"name", "", "4\r", "25 ", "last", "<end>"};
  for (std::size_t window = 1; window <= input.size(); ++window) {
    EXPECT_EQ(read_all(input, window), expected) << "window " << window;
  }
}

TEST(ReadLine, EmptyInputHasNoLine) {
  EXPECT_EQ(read_all("", 8), std::vector<std::string>{"<end>"});
  EXPECT_EQ(read_all("\n", 8), (std::vector<std::string>{"", "<end>"}));
}

TEST(ReadLine, TakesNothingPastTheLineEnd) {
  MemorySource source("one\ntwo\n", 64);
  ASSERT_TRUE(LineReader(source).read_line().has_value());
  EXPECT_EQ(source.rest(), "two\n");
}

TEST(ReadLine, KeepsTheStartOfALongLineAndConsumesAllOfIt) {
  const std::string longest(max_line_bytes, 'k');
  const std::string input = longest + std::string(3 * max_line_bytes, 'x') + "\nnext\n";
  for (const std::size_t window : {std::size_t{1000}, max_line_bytes, input.size()}) {
    MemorySource source(input, window);
    const std::optional<ConsoleLine> line = LineReader(source).read_line();
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->text(), longest);
    EXPECT_EQ(source.rest(), "next\n");
  }
}

// An input that starts with a UTF-16 byte order mark is read as UTF-16 to its end, and
// its lines are handed over in UTF-8, however the input is cut.
TEST(ReadLine, ReadsUtf16AfterItsByteOrderMark) {
  // 李雷, 十二月, ２５号, a character beyond the BMP (U+1F600), a lone low surrogate,
  // the first and last characters of each length in UTF-8, lone high surrogates
  // before a character, before a pair and before the line end.
  const std::u16string text =
      u"\u674E\u96F7\r\n\u5341\u4E8C\u6708\n\uFF12\uFF15\u53F7\n"
      u"\xD83D\xDE00\n1\xDC00"
      u"2\n"
      u"\x7F\x80\u07FF\u0800\uFFFF\xD800\xDC00\xDBFF\xDFFF\n"
      u"\xD800"
      u"a\xDBFF\xD800\xDC00\xD83D\n\nlast";
  const std::vector<std::string> expected{
      "李雷\r",
      "十二月",
      "２５号",
      "\U0001F600",
      "1\uFFFD2",
      "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
      "\uFFFDa\uFFFD\U00010000\uFFFD",
      "",
      "last",
      "<end>"};
  for (const bool big_endian : {false, true}) {
    const std::string input = utf16_bytes(text, big_endian);
    for (std::size_t window = 1; window <= input.size(); ++window) {
      EXPECT_EQ(read_all(input, window), expected)
          << "big endian " << big_endian << ", window " << window;
    }
  }
}

// A line ends with its 000A unit: the next reader starts at the byte after it.
TEST(ReadLine, TakesNoUtf16PastTheLineEnd) {
  for (const bool big_endian : {false, true}) {
    const std::string input = utf16_bytes(u"one\ntwo\n", big_endian);
    for (const std::size_t window : {std::size_t{1}, std::size_t{3}, input.size()}) {
      MemorySource source(input, window);
      EXPECT_EQ(LineReader(source).read_line()->text(), "one");
      EXPECT_EQ(source.rest(), input.substr(10)) << "big endian " << big_endian;
    }
  }
}

// A UTF-16 line reads as the same line in UTF-8 would, however long: its first
// max_line_bytes bytes of UTF-8, or a line of digits alone spelling its number. The
// rest is taken to the line end, which only a 000A unit makes: here behind 0A 00
// and 00 0A at odd offsets (U+0A41 U+4E00 U+4100 U+0A41), however the input is cut.
TEST(ReadLine, ReadsALongUtf16LineAsTheSameLineInUtf8) {
  struct Text {
    std::u16string utf16;
    std::string utf8;
    Text operator+(const Text& more) const { return {utf16 + more.utf16, utf8 + more.utf8}; }
  };
  const auto repeated = [](std::u16string_view utf16, std::string_view utf8, std::size_t times) {
    Text all;
    for (std::size_t time = 0; time < times; ++time)
      all = all + Text{std::u16string(utf16), std::string(utf8)};
    return all;
  };
  const Text decoys = repeated(u"\u0A41\u4E00\u4100\u0A41", "\u0A41\u4E00\u4100\u0A41", 2000);
  const Text lines[] = {
      repeated(u"\u5341", "十", 400) + decoys,
      repeated(u"a", "a", 1023) + Text{u"\xD800", "\uFFFD"} + decoys,
      repeated(u"0", "0", 3000) + Text{u"7", "7"},
      repeated(u"0", "0", 3000) + Text{u"7\r", "7\r"},
      repeated(u"0", "0", 3000) + Text{u"7x", "7x"},
      repeated(u"9", "9", 3000) + Text{u"\r", "\r"},
      repeated(u"9", "9", 1023) + Text{u"\r", "\r"} + repeated(u"9", "9", 100),
      repeated(u"1", "1", 3000),
      repeated(u"1", "1", 3000) + Text{u"x", "x"} + decoys,
      Text{u"0", "0"} + repeated(u"5", "5", 1100) + Text{u"x", "x"},
      repeated(u"0", "0", 3000) + Text{u"3", "3"} + repeated(u"4", "4", 1100) + Text{u"x", "x"},
      repeated(u"7", "7", 1000) + Text{u"\u5341", "十"} + repeated(u"7", "7", 1000),
  };
  for (const Text& line : lines) {
    const Text text = line + Text{u"\nnext\n", "\nnext\n"};
    MemorySource utf8_source(text.utf8);
    LineReader utf8_reader(utf8_source);
    const std::string expected(utf8_reader.read_line()->text());
    for (const bool big_endian : {false, true}) {
      const std::string input = utf16_bytes(text.utf16, big_endian);
      for (const std::size_t window : {std::size_t{1}, std::size_t{3}, std::size_t{64},
                                       std::size_t{1001}, std::string_view::npos}) {
        MemorySource source(input, window);
        const std::optional<ConsoleLine> read = LineReader(source).read_line();
        ASSERT_TRUE(read.has_value());
        const std::string where = "line of " + std::to_string(line.utf16.size()) +
                                  " units, big endian " + std::to_string(big_endian) + ", window " +
                                  std::to_string(window);
        EXPECT_EQ(read->text(), expected) << where;
        EXPECT_EQ(source.rest(), input.substr(input.size() - 10)) << where;
      }
    }
  }
}

// A giant UTF-16 line that starts with digits, alone, then other text, or after
// zeros, keeps the digits that spell its number: they give exactly that number.
TEST(ReadLine, AGiantUtf16LineOfDigitsGivesExactlyTheNumberItSpells) {
  const std::u16string zeros(300000, u'0');
  const struct {
    std::u16string line;
    double number;
  } cases[] = {
      {zeros + u"1234567890123", 1234567890123.0},
      {zeros + u"25\r", 25},
      {zeros, 0},
      {std::u16string(u"1").append(300, u'0'), 1e300},
      {std::u16string(u"1").append(300000, u'0'), HUGE_VAL},
      {std::u16string(u"25").append(300000, u'x'), 25},
      {std::u16string(1000, u'0').append(u"7").append(300000, u'x'), 7},
      {zeros + u"7x", 0},
  };
  for (const auto& c : cases) {
    for (const bool big_endian : {false, true}) {
      const std::string input = utf16_bytes(c.line + u"\nnext\n", big_endian);
      for (const std::size_t window : {std::size_t{1001}, std::string_view::npos}) {
        MemorySource source(input, window);
        const std::optional<ConsoleLine> line = LineReader(source).read_line();
        ASSERT_TRUE(line.has_value());
        EXPECT_EQ(text_to_number(*line), c.number)
            << c.line.size() << " units, big endian " << big_endian << ", window " << window;
        EXPECT_EQ(source.rest(), input.substr(input.size() - 10));
      }
    }
  }
}

// Wherever a lone high surrogate falls in what the reader converts at a time, its
// U+FFFD and the character after it come out whole.
TEST(ReadLine, ALoneSurrogateComesOutWholeWhereverItFalls) {
  for (std::size_t before = 240; before < 270; ++before) {
    const std::string input = utf16_bytes(std::u16string(before, u'a') + u"\xD800\u5341\n", false);
    MemorySource source(input);
    EXPECT_EQ(LineReader(source).read_line()->text(), std::string(before, 'a') + "\uFFFD十")
        << before << " before it";
  }
}

// Only the first two bytes of an input can be a byte order mark; anything else that
// starts with FF or FE is bytes, and an input that ends in the middle of a unit, or
// of a pair of surrogates, ends its last line there.
TEST(ReadLine, TellsUtf16OnlyByItsWholeMark) {
  const struct {
    std::string input;
    std::vector<std::string> lines;
  } cases[] = {
      {"\xFF\n4\n", {"\xFF", "4", "<end>"}},
      {"\xFF", {"\xFF", "<end>"}},
      {"\xFE\x40"
       "4\n",
       {"\xFE\x40"
        "4",
        "<end>"}},
      {"\xFE\xFE\n", {"\xFE\xFE", "<end>"}},
      {"4\n\xFF\xFE"
       "5\n",
       {"4",
        "\xFF\xFE"
        "5",
        "<end>"}},
      {"\xFF\xFE", {"<end>"}},
      {"\xFF\xFE\n", {"", "<end>"}},
      {std::string("\xFF\xFE"
                   "4\x00\x0A",
                   5),
       {"4", "<end>"}},
      {"\xFF\xFE\x3D\xD8", {"\xEF\xBF\xBD", "<end>"}},
  };
  for (const auto& c : cases) {
    for (std::size_t window = 1; window <= c.input.size(); ++window) {
      EXPECT_EQ(read_all(c.input, window), c.lines) << c.input << ", window " << window;
    }
  }
}

}  // namespace
}  // namespace zodiac
