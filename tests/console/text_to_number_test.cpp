#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/console.h"

namespace zodiac {
namespace {

struct NumberCase {
  std::string text;
  double expected;
};

void expect_numbers(std::initializer_list<NumberCase> cases) {
  for (const NumberCase& c : cases) {
    EXPECT_EQ(text_to_number(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(TextToNumber, DigitsGiveExactlyTheirValue) {
  const std::string many_zeros = std::string(max_line_bytes - 2, '0') + "25";
  expect_numbers({
      {"0", 0},
      {"3", 3},
      {"12", 12},
      {"21", 21},
      {"007", 7},
      {"0000000000000000000000000000025", 25},
      {"4294967299", 4294967299.0},
      {"9007199254740991", 9007199254740991.0},
      {"9007199254740992", 9007199254740992.0},
      {many_zeros, 25},
  });
}

TEST(TextToNumber, LooksOnlyAtWhatALineKeeps) {
  EXPECT_EQ(text_to_number(std::string(max_line_bytes, ' ') + "25"), 0);
}

TEST(TextToNumber, SpacesTabsAndLineEndsAroundTheNumberAreIgnored) {
  expect_numbers({
      {" 4", 4},
      {"4 ", 4},
      {"\t4\t", 4},
      {"4\r", 4},
      {"  \t 25 \r", 25},
  });
}

TEST(TextToNumber, FullWidthDigitsAndSpacesReadAsAscii) {
  expect_numbers({
      {"\xA3\xB1\xA3\xB2", 12},                  // １２
      {"\xA3\xB0\xA3\xB9", 9},                   // ０９
      {"\xA1\xA1\xA3\xB2\xA3\xB5\xA1\xA1", 25},  // 　２５　
      {"1\xA3\xB2", 12},                         // 1２
      {"\xA3\xB3\r", 3},
  });
}

TEST(TextToNumber, OtherFormsReadAsStrtodReadsThem) {
  expect_numbers({
      {"-5", -5},
      {"+5", 5},
      {"3.9", 3.9},
      {".5", 0.5},
      {"1e3", 1000},
      {"0x1A", 26},
      {"25th", 25},
      {"3\xD4\xC2", 3},  // 3月: the number ends where the text stops being one.
  });
  for (const char* beyond_double : {"1e400", "inf", "infinity"}) {
    EXPECT_EQ(text_to_number(beyond_double), HUGE_VAL) << beyond_double;
  }
  EXPECT_EQ(text_to_number("-1e400"), -HUGE_VAL);
  EXPECT_TRUE(std::isnan(text_to_number("nan")));
}

TEST(TextToNumber, TextHoldingNoNumberGivesZero) {
  expect_numbers({
      {"", 0},
      {"   ", 0},
      {"April", 0},
      {"+-5", 0},
      {"++5", 0},
      {"- 5", 0},
      {"\xCB\xC4", 0},                // 四: a Chinese numeral is not a digit.
      {"\xA3", 0},                    // A lead byte cut off from its trail.
      {"\xA3\xC1", 0},                // Ａ, a full-width letter.
      {"\x80\x35", 0},                // 0x80 starts no character; 0x35 is 5.
      {std::string("\0\x35", 2), 0},  // A NUL byte ends the text.
  });
}

}  // namespace
}  // namespace zodiac
