#include "consultation/sign_table.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "support/gbk.h"

namespace zodiac {
namespace {

using enum ZodiacSign;
using test_support::gbk;
using test_support::gbk_characters;

constexpr std::int32_t int32_min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t int32_max = std::numeric_limits<std::int32_t>::max();

struct DateCase {
  std::int32_t month;
  std::int32_t day;
  std::optional<ZodiacSign> sign;
};

void expect_signs(std::initializer_list<DateCase> cases) {
  for (const DateCase& date : cases) {
    EXPECT_EQ(find_sign(date.month, date.day), date.sign)
        << "month " << date.month << ", day " << date.day;
  }
}

TEST(FindSign, BothSidesOfEveryBoundary) {
  expect_signs({
      {3, 20, Pisces},    {3, 21, Aries},        {4, 19, Aries},        {4, 20, Taurus},
      {5, 20, Taurus},    {5, 21, Gemini},       {6, 21, Gemini},       {6, 22, Cancer},
      {7, 22, Cancer},    {7, 23, Leo},          {8, 22, Leo},          {8, 23, Virgo},
      {9, 22, Virgo},     {9, 23, Libra},        {10, 22, Libra},       {10, 23, Scorpio},
      {11, 21, Scorpio},  {11, 22, Sagittarius}, {12, 21, Sagittarius}, {12, 22, Capricorn},
      {1, 19, Capricorn}, {1, 20, Aquarius},     {2, 18, Aquarius},     {2, 19, Pisces},
  });
}

TEST(FindSign, TurnOfTheYearAndLeapDay) {
  expect_signs({{12, 31, Capricorn}, {1, 1, Capricorn}, {2, 29, Pisces}});
}

TEST(FindSign, MonthOutsideTheYearHasNoSign) {
  for (const std::int32_t month : {0, 13, -1, int32_min, int32_max}) {
    for (const std::int32_t day : {int32_min, -1, 0, 1, 15, 20, 31, int32_max}) {
      EXPECT_EQ(find_sign(month, day), std::nullopt) << "month " << month << ", day " << day;
    }
  }
}

// The sign whose span ends in each month (index 0 is January) and the one that begins in it.
constexpr std::array<ZodiacSign, 12> ends_in_month{Capricorn, Aquarius, Pisces,  Aries,
                                                   Taurus,    Gemini,   Cancer,  Leo,
                                                   Virgo,     Libra,    Scorpio, Sagittarius};
constexpr std::array<ZodiacSign, 12> begins_in_month{Aquarius, Pisces,  Aries,       Taurus,
                                                     Gemini,   Cancer,  Leo,         Virgo,
                                                     Libra,    Scorpio, Sagittarius, Capricorn};

TEST(FindSign, DaysBelowTheMonthBelongToTheSignEndingInIt) {
  for (std::size_t at = 0; at < 12; ++at) {
    const auto month = static_cast<std::int32_t>(at + 1);
    for (const std::int32_t day : {0, -1, -31, int32_min}) {
      EXPECT_EQ(find_sign(month, day), ends_in_month[at]) << month << "/" << day;
    }
  }
}

TEST(FindSign, DaysBeyondTheMonthBelongToTheSignBeginningInIt) {
  for (std::size_t at = 0; at < 12; ++at) {
    const auto month = static_cast<std::int32_t>(at + 1);
    for (const std::int32_t day : {32, 100, int32_max}) {
      EXPECT_EQ(find_sign(month, day), begins_in_month[at]) << month << "/" << day;
    }
  }
  expect_signs({{4, 31, Taurus},
                {6, 31, Cancer},
                {9, 31, Libra},
                {11, 31, Sagittarius},
                {2, 30, Pisces},
                {2, 31, Pisces},
                {1, 32, Aquarius}});
}

// What each message is made of, as the catalogue promises it.
struct MessageShape {
  ZodiacSign sign;
  std::string_view frame;       // UTF-8
  std::string_view final_mark;  // UTF-8
};

constexpr std::array<MessageShape, sign_count> shapes{{
    {Aries, "星座：白羊座，性格：", "。"},
    {Taurus, "星座：金牛座 ，性格： ", "。"},
    {Gemini, "星座：双子座，性格：", "。"},
    {Cancer, "星座：巨蟹座，性格：", "。"},
    {Leo, "星座：狮子座，性格：", "。"},
    {Virgo, "星座：处女座，性格：", "。"},
    {Libra, "星座：天秤座，性格：", "。"},
    {Scorpio, "星座：天蝎座，性格：", "。"},
    {Sagittarius, "星座：射手座，性格：", "！"},
    {Capricorn, "星座：摩羯座，性格：", "！"},
    {Aquarius, "星座：水瓶座，性格：", "。"},
    {Pisces, "星座：双鱼座，性格：", "。"},
}};

TEST(SignMessage, HasItsFrameAndFinalMark) {
  for (const MessageShape& shape : shapes) {
    const std::string_view message = sign_message(shape.sign).gbk;
    const std::string frame = gbk(shape.frame);
    SCOPED_TRACE(shape.frame);
    EXPECT_GBK_EQ(message.substr(0, frame.size()), frame);
    EXPECT_TRUE(message.ends_with(gbk(shape.final_mark)));
  }
}

TEST(SignMessage, TaurusFrameHoldsTwoAsciiSpaces) {
  const std::string_view message = sign_message(Taurus).gbk;
  ASSERT_GE(message.size(), 22u);
  EXPECT_EQ(message[12], ' ');
  EXPECT_EQ(message[21], ' ');
  EXPECT_GBK_EQ(message.substr(0, 22), gbk("星座：金牛座") + " " + gbk("，性格：") + " ");
}

TEST(SignMessage, ParagraphIsChineseAndFullWidthMarks) {
  const std::set<std::string> allowed_marks{gbk("，"), gbk("。"), gbk("；"), gbk("、"), gbk("！")};
  for (const MessageShape& shape : shapes) {
    SCOPED_TRACE(shape.frame);
    const std::string_view paragraph = sign_message(shape.sign).gbk.substr(gbk(shape.frame).size());
    for (const std::string_view character : gbk_characters(paragraph)) {
      ASSERT_EQ(character.size(), 2u) << "an ASCII byte in the paragraph";
      const auto lead = static_cast<unsigned char>(character[0]);
      // GBK rows A1 to A9 hold the marks; Chinese characters start at row B0.
      if (lead < 0xB0) {
        EXPECT_TRUE(allowed_marks.contains(std::string(character)));
      }
    }
  }
}

TEST(SignMessage, AllButAriesOpenWithTheSignItIs) {
  const std::string opening_end = gbk("的星座。");
  for (const MessageShape& shape : shapes) {
    SCOPED_TRACE(shape.frame);
    const std::string_view paragraph = sign_message(shape.sign).gbk.substr(gbk(shape.frame).size());
    const std::size_t sentence_end = test_support::gbk_find(paragraph, gbk("。"));
    ASSERT_NE(sentence_end, std::string_view::npos);
    const std::string_view first_sentence = paragraph.substr(0, sentence_end + 2);
    EXPECT_EQ(first_sentence.ends_with(opening_end), shape.sign != Aries);
  }
}

TEST(SignMessage, EverySignHasItsOwnMessage) {
  std::set<std::string_view> messages;
  for (const MessageShape& shape : shapes) messages.insert(sign_message(shape.sign).gbk);
  EXPECT_EQ(messages.size(), sign_count);
}

}  // namespace
}  // namespace zodiac
