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
  });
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

TEST(TextToNumber, SignsFractionsAndExponentsReadAsFromCharsReadsThem) {
  expect_numbers({
      {"-5", -5},
      {"+5", 5},
      {"3.9", 3.9},
      {".5", 0.5},
      {"1e3", 1000},
      {"25th", 25},
      {"3\xD4\xC2", 3},  // 3月: the number ends where the text stops being one.
  });
  EXPECT_TRUE(std::isinf(text_to_number("inf")));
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
      {"0x10", 0},
      {"\xCB\xC4", 0},  // 四: a Chinese numeral is not a digit.
      {"\xA3", 0},      // A lead byte cut off from its trail.
      {"\xA3\xC1", 0},  // Ａ, a full-width letter.
      {"\x80"
       "5",
       0},
      {"1e400", 0},  // Beyond the range of a double.
      {"-1e400", 0},
  });
}

}  // namespace
}  // namespace zodiac
