#include "console/text_to_number.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "console/console.h"
#include "support/gbk.h"

namespace zodiac {
namespace {

// The number that an answer line holding `text` spells, the line kept as the console
// keeps it.
double number_in(std::string_view text, Erases erases = Erases::WholeCharacters) {
  ConsoleLine line;
  line.append(text);
  line.set_erases(erases);
  return text_to_number(line);
}

struct NumberCase {
  std::string text;
  double expected;
};

void expect_numbers(std::initializer_list<NumberCase> cases) {
  for (const NumberCase& c : cases) {
    EXPECT_EQ(number_in(c.text), c.expected) << '"' << c.text << '"';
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

TEST(TextToNumber, DigitsAloneOfAnyLengthGiveExactlyTheirValue) {
  const std::string zeros(1030, '0');
  expect_numbers({
      {zeros + "3", 3},
      {zeros + "3\r", 3},
      {zeros + zeros + "25", 25},
      {zeros, 0},
      {zeros + "12" + std::string(100, '0'), 12e100},
      {"1" + zeros, HUGE_VAL},
      {zeros + "1" + std::string(308, '0'), 1e308},
  });
}

// Past the first 1024 bytes nothing counts, but of a line of digits alone: here the
// 'x' that would make the whole text no numeral, and the digits after the spaces.
TEST(TextToNumber, LooksOnlyAtWhatALineKeeps) {
  expect_numbers({
      {"\xCA\xAE\xB6\xFE" + std::string(1020, ' ') + "x", 12},  // 十二
      {std::string(1024, ' ') + "25", 0},
      {std::string(1030, '0') + "3x", 0},
      {std::string(1030, '0') + "3:", 0},  // ':' follows '9', and is no digit.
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
    EXPECT_EQ(number_in(beyond_double), HUGE_VAL) << beyond_double;
  }
  EXPECT_EQ(number_in("-1e400"), -HUGE_VAL);
  EXPECT_TRUE(std::isnan(number_in("nan")));
}

TEST(TextToNumber, TextHoldingNoNumberGivesZero) {
  expect_numbers({
      {"", 0},
      {"   ", 0},
      {"April", 0},
      {"+-5", 0},
      {"++5", 0},
      {"- 5", 0},
      {"\xA3", 0},                    // A lead byte cut off from its trail.
      {"\xA3\xC1", 0},                // Ａ, a full-width letter.
      {"\x80\x35", 0},                // 0x80 starts no character; 0x35 is 5.
      {"\xBC\x34", 0},                // A byte of ＋'s UTF-8 (EF BC 8B) is no sign.
      {std::string("\0\x35", 2), 0},  // A NUL byte ends the text.
  });
}

// Texts written in UTF-8 here and handed over in GBK, as a Chinese console types them.
void expect_gbk_numbers(std::initializer_list<NumberCase> cases) {
  for (const NumberCase& c : cases) {
    EXPECT_EQ(number_in(test_support::gbk(c.text)), c.expected) << '"' << c.text << '"';
  }
}

TEST(TextToNumber, ChineseNumeralsFromZeroToNinetyNine) {
  expect_gbk_numbers({
      {"十一", 11},
      {"十二", 12},
      {"一十", 10},
      {"二十", 20},
      {"二十五", 25},
      {"三十一", 31},
      {"六十七", 67},
      {"八十八", 88},
      {"九十九", 99},
      {"廿五", 25},
      {"卅一", 31},
  });
}

// Each character spelled here, not taken from the table the parser reads, so that a
// wrong character in that table shows.
TEST(TextToNumber, EveryChineseAndFullWidthDigitReadsAsItsValue) {
  expect_gbk_numbers({
      {"〇", 0}, {"零", 0}, {"一", 1}, {"二", 2},  {"三", 3},  {"四", 4},  {"五", 5}, {"六", 6},
      {"七", 7}, {"八", 8}, {"九", 9}, {"十", 10}, {"廿", 20}, {"卅", 30}, {"０", 0}, {"１", 1},
      {"２", 2}, {"３", 3}, {"４", 4}, {"５", 5},  {"６", 6},  {"７", 7},  {"８", 8}, {"９", 9},
  });
}

TEST(TextToNumber, ChineseNumeralsMixWithFullWidthForms) {
  expect_gbk_numbers({
      {"２十五", 25},
      {"十２", 12},
      {"１十", 10},
      {"廿５", 25},
      {"　十二　", 12},
      {" 三十\r", 30},
      {"\t十二\t", 12},
  });
}

TEST(TextToNumber, OneDateUnitMayFollowTheNumber) {
  expect_gbk_numbers({
      {"十二月", 12},
      {"二十五日", 25},
      {"二十五号", 25},
      {"廿五号\r", 25},
      {"12月", 12},
      {"２５日", 25},
  });
}

TEST(TextToNumber, AnyOtherChineseTextKeepsReadingAsNoNumber) {
  expect_gbk_numbers({
      {"十二斤", 0},    // Not a date unit.
      {"十二月月", 0},  // More than one unit.
      {"十二月日", 0},
      {"二五", 0},  // Digit by digit.
      {"〇五", 0},
      {"零十", 0},
      {"零十二", 0},  // Zero leads no ten.
      {"〇十五", 0},
      {"二十〇", 0},
      {"十十", 0},
      {"一百", 0},
      {"百", 0},
      {"月", 0},
      {"四月五日", 0},
      {"二 五", 0},
      {"十二 斤", 0},
      {"十 月 份", 0},
  });
}

// The same answer, typed at a GBK console or at a UTF-8 terminal, or saved in either
// encoding, is the same number: a line that spells none in GBK is read as UTF-8.
TEST(TextToNumber, AnswersReadAlikeInGbkAndInUtf8) {
  const NumberCase cases[] = {
      {"十二月", 12},
      {"二十五号", 25},
      {"２５号", 25},
      {"廿五日", 25},
      {"卅一", 31},
      {"〇", 0},
      {"零", 0},
      {"九十九", 99},
      {"１２", 12},
      {"　２５　", 25},
      {"２十五", 25},
      {" 三十\r", 30},
      {"12月", 12},
      {"25th", 25},
      {"十二月份", 12},
      {"12月份", 12},
      {"１２月份", 12},
      {"十二斤", 0},
      {"十二月月", 0},
      {"十二月份份", 0},
      {"二五", 0},
      {"百", 0},
      {"月份", 0},
      {"", 0},
      // ASCII and full-width digits mixed: the whole answer, not its ASCII start.
      {"1１", 11},
      {"１1", 11},
      {"十１", 11},
      {"1１月", 11},
      {"2５", 25},
      {"2５号", 25},
      {"二十５", 25},
      {" 1２ ", 12},
      // Half-width digits mix with Chinese numerals as full-width ones do.
      {"2十", 20},
      {"２十", 20},
      {"十2", 12},
      {"十２", 12},
      {"2十5", 25},
      {"２十５", 25},
      {"十2月", 12},
      {"1十号", 10},
      {"廿5日", 25},
      {"2十５", 25},
      // A space, half- or full-width, between the number and its unit.
      {"十二 月", 12},
      {"十二　月", 12},
      {"12 月", 12},
      {"１２　月", 12},
      {"十二 月份", 12},
      {"二十五 号", 25},
      {"２５ 日", 25},
      {" 十2 月 ", 12},
      // Signs, points and exponents full-width as half-width.
      {"＋４", 4},
      {"+４", 4},
      {"－１", -1},
      {"３．９", 3.9},
      {"１.５", 1.5},
      {"２ｅ１", 20},
      {"２Ｅ１", 20},
      {"－２．５ｅ１", -25},
      {"＋＋４", 0},
      // What the README says reads otherwise stays so.
      {"十二 斤", 0},
      {"二 五", 0},
      {"12 3", 12},
      {"12月25日", 12},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(number_in(c.text), c.expected) << "UTF-8 \"" << c.text << '"';
    EXPECT_EQ(number_in(test_support::gbk(c.text)), c.expected) << "GBK \"" << c.text << '"';
  }
}

// Bytes that make no UTF-8 character end a number, or are none, as any other text.
TEST(TextToNumber, Utf8CutShortOrMalformedIsNoCharacter) {
  expect_numbers({
      {"\xE5\x8D", 0},              // 十 without its last byte.
      {"\xE5\x8D\x81\xE4\xBA", 0},  // 十, then 二 without its last byte.
      {"\xEF\xBC\x92\xEF\xBC", 2},  // ２, then half a full-width digit.
      {"\xC0\xB2", 0},              // An overlong form of '2'.
  });
}

// An answer as a UTF-8 terminal without IUTF8 hands it over: each erase (⌫ here)
// took back the byte before it, as its driver does.
std::string typed_with_byte_erases(std::string_view typed) {
  std::string line;
  while (!typed.empty()) {
    if (typed.starts_with("⌫")) {
      line.pop_back();
      typed.remove_prefix(std::string_view("⌫").size());
    } else {
      line += typed.front();
      typed.remove_prefix(1);
    }
  }
  return line;
}

// What an erase left of a UTF-8 character, which the person saw go, is dropped in one
// more reading of the answer, weighed with the others: here it reaches furthest.
TEST(TextToNumber, WhereErasesTookBytesTheAnswerReadsAlsoWithoutWhatTheyLeft) {
  const NumberCase cases[] = {
      {"十三⌫二月", 12},
      {"十三⌫⌫二月", 12},
      {"十三⌫⌫⌫二月", 12},  // The three bytes of 三 went: the screen shows 二月 alone.
      {"２５⌫", 2},
      {"é⌫4", 4},
      {"😀⌫1", 1},
      {"😀⌫⌫⌫2", 2},
      {"1二⌫2", 12},
      {"十二 ⌫", 12},
      {"十二⌫", 10},
      {"\xE5\x8D\x81\xC3", 10},  // 十, then a two-byte character's first byte.
      {"\xE5", 0},
      {"1\x80\xF5"
       "2",
       1},  // Bytes that start no character are no part of one: they stay.
      {"十二月份", 12},
  };
  for (const NumberCase& c : cases) {
    const std::string line = typed_with_byte_erases(c.text);
    EXPECT_EQ(number_in(line, Erases::Bytes), c.expected) << c.text;
  }
  // Where whole characters were taken back, the bytes stay as they came.
  EXPECT_EQ(number_in(typed_with_byte_erases("十三⌫二月")), 0);
}

// GBK typed at a UTF-8 terminal whose erases take bytes: every answer that reads whole
// in GBK reads as it does from a pipe, though its bytes may look like UTF-8 characters
// cut short (四月 is CB C4 D4 C2).
TEST(TextToNumber, GbkReadsAsEverywhereWhereErasesTookBytes) {
  const char* const numerals[] = {
      "一",     "二",     "三",     "四",     "五",     "六",     "七",     "八",
      "九",     "十",     "十一",   "十二",   "十三",   "十四",   "十五",   "十六",
      "十七",   "十八",   "十九",   "二十",   "二十一", "二十二", "二十三", "二十四",
      "二十五", "二十六", "二十七", "二十八", "二十九", "三十",   "三十一",
  };
  double value = 0;
  for (const char* numeral : numerals) {
    ++value;
    for (const std::string& digits : {std::string(numeral), std::to_string(int(value))}) {
      for (const char* unit : {"", "月", "月份", "日", "号", " 月"}) {
        const std::string answer = test_support::gbk(digits + unit);
        EXPECT_EQ(number_in(answer, Erases::Bytes), value) << digits << unit;
      }
    }
  }
  for (const NumberCase& c : std::initializer_list<NumberCase>{{"２十五", 25},
                                                               {"十2", 12},
                                                               {"２５　号", 25},
                                                               {"＋４", 4},
                                                               {"２ｅ１", 20},
                                                               {"12 3", 12},
                                                               {"25th", 25},
                                                               {"十二斤", 0},
                                                               {"二五", 0},
                                                               {"百", 0},
                                                               {"月", 0}}) {
    EXPECT_EQ(number_in(test_support::gbk(c.text), Erases::Bytes), c.expected) << c.text;
  }
}

// Other Chinese text around the number, typed in GBK there, reads as from a pipe: its
// characters read as UTF-8 cut short one after another (日期 is C8 D5 C6 DA), as no
// erase leaves them, so no byte of it is dropped. Only a character whose two GBK bytes
// begin a three-byte UTF-8 character (岚 is E1 B0), beside the number in an answer
// whose bytes erases can have left of UTF-8, is read as an erase's leaving: the
// README says so.
TEST(TextToNumber, GbkTextAroundTheNumberReadsAsFromAPipeWhereErasesTookBytes) {
  const struct {
    std::string text;
    double from_a_pipe;
    double where_erases_took_bytes;
  } cases[] = {
      {"日期25", 0, 0},   {"是4", 0, 0},     {"我是12月的", 0, 0}, {"七 3", 0, 0},
      {"五 25", 0, 0},    {"12四3", 12, 12}, {"4月是", 4, 4},      {"生日是十二月", 0, 0},
      {"25号吧", 25, 25}, {"我 4", 0, 0},    {"岚25", 0, 25},      {"12岚3", 12, 123},
      {"岚岚25", 0, 0},   {"我岚25", 0, 0},
  };
  for (const auto& c : cases) {
    const std::string answer = test_support::gbk(c.text);
    EXPECT_EQ(number_in(answer), c.from_a_pipe) << c.text;
    EXPECT_EQ(number_in(answer, Erases::Bytes), c.where_erases_took_bytes) << c.text;
  }
}

// A UTF-8 byte order mark ahead of any answer, as where files were joined, is no part
// of it.
TEST(TextToNumber, AUtf8ByteOrderMarkAheadOfTheAnswerIsIgnored) {
  expect_numbers({
      {"\xEF\xBB\xBF"
       "4",
       4},
      {"\xEF\xBB\xBF"
       "十二月",
       12},
      {"\xEF\xBB\xBF"
       "1１",
       11},
      {"\xEF\xBB\xBF", 0},
      {"4\xEF\xBB\xBF", 4},
      {"\xEF\xBB\xBF\xEF\xBB\xBF"
       "4",
       0},  // One mark, not any number of them.
  });
}

// Where an answer reads as far in both encodings, GBK wins, as it did before UTF-8
// counted: the UTF-8 bytes of ʮ (U+02AE) are 十 in GBK.
TEST(TextToNumber, GbkWinsWhereBothEncodingsReadAsFar) {
  expect_numbers({
      {"ʮ", 10},
      {"\xCA\xAE", 10},
      {"3\xD4\xC2", 3},  // 3月 in GBK: 3 in both.
      {"12\xD4\xC2"
       "25\xC8\xD5",
       12},  // 12月25日 in GBK, no UTF-8 at all.
  });
}

}  // namespace
}  // namespace zodiac
