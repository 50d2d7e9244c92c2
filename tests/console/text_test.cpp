#include "console/text.h"

#include <gtest/gtest.h>

#include <string>

#include "support/gbk.h"

namespace zodiac {
namespace {

using test_support::gbk;

// The compiler takes each text's GBK form from these rows: each must be its
// character as the platform's codec encodes it.
TEST(GbkCharacters, EachIsItsCharacterInGbk) {
  ASSERT_GT(std::size(text_encoding::gbk_characters), 0u);
  for (const text_encoding::GbkCharacter& character : text_encoding::gbk_characters) {
    SCOPED_TRACE(character.utf8);
    EXPECT_EQ(character.utf8.size(), 3u);  // Every Chinese character and mark is.
    EXPECT_GBK_EQ(character.gbk, gbk(character.utf8));
  }
}

TEST(GbkAndUtf8, KeepsTheLiteralAndEncodesItACharacterAtATime) {
  constexpr Text ascii = gbk_and_utf8<"a\r\n!">;
  EXPECT_EQ(ascii.gbk, "a\r\n!");
  EXPECT_EQ(ascii.utf8, "a\r\n!");

  constexpr Text mixed = gbk_and_utf8<
      "十a月"
      "份\n">;
  EXPECT_GBK_EQ(mixed.gbk, gbk("十") + "a" + gbk("月份") + "\n");
  EXPECT_EQ(mixed.utf8, "十a月份\n");

  constexpr Text empty = gbk_and_utf8<"">;
  EXPECT_TRUE(empty.gbk.empty());
  EXPECT_TRUE(empty.utf8.empty());
}

}  // namespace
}  // namespace zodiac
