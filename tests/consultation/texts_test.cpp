// Every text of the program against its source, as the lists of texts give them:
// the fragments are compiled here as written, in UTF-8, beside the texts the build
// made of them.
#include <gtest/gtest.h>

#include <string_view>
#include <vector>

#include "console/text.h"
#include "consultation/dialogue_texts.h"
#include "consultation/sign_messages.h"
#include "support/gbk.h"
#include "usage_texts.h"
#include "zodiac_version.h"

namespace zodiac {
namespace {

using test_support::gbk;
using test_support::utf8;

struct Written {
  std::string_view name;
  Text text;
  std::string_view source;  // UTF-8, as the fragment says it.
};

std::vector<Written> every_text() {
  return {
#define ZODIAC_TEXT(name, literal) {#name, texts::name, literal},
#include "consultation/dialogue_texts.inc"
#include "consultation/sign_messages.inc"
#undef ZODIAC_TEXT
#define ZODIAC_TEXT(name, literal) {#name, usage::name, literal},
#include "usage_texts.inc"
#undef ZODIAC_TEXT
  };
}

// The build encodes the texts; here the platform's codec encodes the same source
// again, and decodes what the build made, so a fault in either shows.
TEST(Texts, EachIsItsSourceInGbkAndInUtf8) {
  const std::vector<Written> texts = every_text();
  ASSERT_FALSE(texts.empty());
  for (const Written& written : texts) {
    SCOPED_TRACE(written.name);
    EXPECT_GBK_EQ(written.text.gbk, gbk(written.source));
    EXPECT_EQ(written.text.utf8, utf8(written.text.gbk));
    EXPECT_EQ(written.text.utf8, written.source);
  }
}

TEST(Texts, PromptsAreTheQuestionsAloneWithNothingAdded) {
  EXPECT_GBK_EQ(texts::name_prompt.gbk, gbk("请输入您的尊名"));
  EXPECT_GBK_EQ(texts::month_prompt.gbk, gbk("请输入您的生日月份"));
  EXPECT_GBK_EQ(texts::day_prompt.gbk, gbk("请输入您的生日日期"));
}

TEST(Texts, ClosingTextEndsTheLineThenThanksWithAsciiExclamationMarks) {
  EXPECT_GBK_EQ(texts::closing_text.gbk, "    \r\n      " + gbk("感谢使用本系统") + "!!");
}

}  // namespace
}  // namespace zodiac
