#include "console/console_line.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace zodiac {
namespace {

// What a line keeps of `input`, appended in pieces of `piece` bytes, as reads cut it.
std::string kept(std::string_view input, std::size_t piece) {
  ConsoleLine line;
  for (std::size_t at = 0; at < input.size(); at += piece) line.append(input.substr(at, piece));
  return std::string(line.text());
}

// Of digits too, leading zeros and all: only a longer line of digits drops its zeros.
TEST(ConsoleLine, KeepsALineOfExactlyTheLimitWhole) {
  const std::string digits = "00" + std::string(max_line_bytes - 3, '7') + "1";
  for (const std::string& longest : {std::string(max_line_bytes, 'k'), digits}) {
    for (const std::size_t piece : {std::size_t{100}, max_line_bytes}) {
      EXPECT_EQ(kept(longest, piece), longest) << longest.substr(0, 4) << ", pieces of " << piece;
    }
  }
}

TEST(ConsoleLine, KeepsTheFirst1024BytesOfALongerLine) {
  EXPECT_EQ(kept(std::string(3000, 'k'), 100), std::string(1024, 'k'));
  EXPECT_EQ(kept(std::string(3000, 'k'), 3000), std::string(1024, 'k'));
}

// A line of digits alone keeps what spells its number, however long the line, and
// any other line exactly its first bytes, however long its leading zeros.
TEST(ConsoleLine, KeepsTheDigitsThatCountOfALongLineOfDigits) {
  const std::string zeros(1030, '0');
  const struct {
    std::string line;
    std::string kept;
  } cases[] = {
      {zeros + "3", "3"},
      {zeros + "3\r", "3\r"},
      {zeros + zeros, "0"},
      {zeros + "12" + zeros, std::string("12").append(max_line_bytes - 2, '0')},
      {zeros + "3" + zeros, std::string("3").append(max_line_bytes - 1, '0')},
      {std::string(1000, '0') + "25" + std::string(100, '0'), std::string("25").append(100, '0')},
      {std::string(1000, '0') + "25" + std::string(100, '7') + "x",
       std::string(1000, '0') + "25" + std::string(22, '7')},
      {zeros + "3x", zeros.substr(0, max_line_bytes)},
      {zeros + "3\r4", zeros.substr(0, max_line_bytes)},
      {"7" + zeros, std::string("7").append(max_line_bytes - 1, '0')},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{1000}, c.line.size()}) {
      EXPECT_EQ(kept(c.line, piece), c.kept) << c.line.size() << " bytes, pieces of " << piece;
    }
  }
}

// Once a line keeps nothing more, nothing appended changes what it keeps; until then,
// something may: more bytes where there is room, a digit or the end of a line of
// digits where a zero may go or come back.
TEST(ConsoleLine, KnowsWhenNothingAppendedCanChangeWhatItKeeps) {
  const std::string zeros(1030, '0');
  const struct {
    std::string line;
    bool nothing_more;
  } cases[] = {
      {std::string(max_line_bytes - 1, 'k'), false},
      {std::string(max_line_bytes, 'k'), true},
      {std::string(max_line_bytes, '1'), true},
      {std::string(max_line_bytes - 1, '9') + "\r", true},
      {"7" + zeros, true},
      {"0" + std::string(max_line_bytes - 1, '5'), false},
      {zeros + "3" + std::string(max_line_bytes - 1, '4'), false},
      {zeros, false},
      {zeros + "3", false},
  };
  for (const auto& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{1000}, c.line.size()}) {
      ConsoleLine line;
      for (std::size_t at = 0; at < c.line.size(); at += piece) {
        line.append(std::string_view(c.line).substr(at, piece));
      }
      const std::string where = c.line.substr(0, 4) + "..., " + std::to_string(c.line.size()) +
                                " bytes in pieces of " + std::to_string(piece);
      EXPECT_EQ(line.keeps_nothing_more(), c.nothing_more) << where;
      bool changed = false;
      for (const std::string_view more : {"5", "0", "x", "\r", "\r5", "0000"}) {
        ConsoleLine longer = line;
        longer.append(more);
        changed = changed || longer.text() != line.text();
      }
      EXPECT_EQ(changed, !c.nothing_more) << where;
    }
  }
}

TEST(ConsoleLine, KeepsEveryByteValue) {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte.push_back(static_cast<char>(byte));
  EXPECT_EQ(kept(every_byte, 7), every_byte);
}

}  // namespace
}  // namespace zodiac
