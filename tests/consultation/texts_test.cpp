#include "consultation/texts.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "consultation/sign_table.h"
#include "support/gbk.h"

// The same fragments as the program's texts, compiled as written: UTF-8.
namespace zodiac::written {
#include "consultation/dialogue_texts.inc"
#include "consultation/sign_messages.inc"
}  // namespace zodiac::written

namespace zodiac {
namespace {

using test_support::gbk;

// The build re-encodes the texts; here the platform's codec encodes the same UTF-8
// again, so a fault in either shows as a difference.
TEST(Texts, AreTheGbkEncodingOfWhatTheSourceSays) {
  const std::array<std::pair<std::string_view, std::string_view>, 4> dialogue{{
      {written::name_prompt, texts::name_prompt},
      {written::month_prompt, texts::month_prompt},
      {written::day_prompt, texts::day_prompt},
      {written::closing_text, texts::closing_text},
  }};
  for (const auto& [utf8, stored] : dialogue) EXPECT_GBK_EQ(stored, gbk(utf8)) << utf8;
  for (std::size_t at = 0; at < sign_count; ++at) {
    EXPECT_GBK_EQ(sign_message(static_cast<ZodiacSign>(at)), gbk(written::sign_messages[at]))
        << written::sign_messages[at];
  }
}

TEST(Texts, PromptsAreTheQuestionsAloneWithNothingAdded) {
  EXPECT_GBK_EQ(texts::name_prompt, gbk("请输入您的尊名"));
  EXPECT_GBK_EQ(texts::month_prompt, gbk("请输入您的生日月份"));
  EXPECT_GBK_EQ(texts::day_prompt, gbk("请输入您的生日日期"));
  EXPECT_EQ(texts::name_prompt.size(), 14u);
  EXPECT_EQ(texts::month_prompt.size(), 18u);
  EXPECT_EQ(texts::day_prompt.size(), 18u);
}

TEST(Texts, ClosingTextEndsTheLineThenThanksWithAsciiExclamationMarks) {
  EXPECT_GBK_EQ(texts::closing_text, "    \r\n      " + gbk("感谢使用本系统") + "!!");
  EXPECT_EQ(texts::closing_text.size(), 28u);
}

}  // namespace
}  // namespace zodiac
