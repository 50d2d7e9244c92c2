/*
 * Checks utf8_form against every text the program writes: the prompts, the closing and help texts,
 * and each sign's message. Each must map to the UTF-8 that the platform codec gives, and anything
 * else must pass through unchanged.
 */
#include "console/text_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "consultation/sign_table.h"
#include "consultation/texts.h"
#include "support/gbk.h"
#include "usage.h"

namespace zodiac {
namespace {

using test_support::utf8;

std::vector<std::string_view> every_text() {
  std::vector<std::string_view> all{texts::name_prompt, texts::month_prompt, texts::day_prompt,
                                    texts::closing_text, usage::help_text};
  // Each index below sign_count is cast to a sign, so every message is covered.
  for (std::size_t sign = 0; sign < sign_count; ++sign) {
    all.push_back(sign_message(static_cast<ZodiacSign>(sign)));
  }
  return all;
}

// Compared with the platform's own codec, not with the build's encoding of the source.
TEST(TextForms, EveryTextOfTheProgramHasItsUtf8Form) {
  for (const std::string_view text : every_text()) {
    EXPECT_EQ(utf8_form(text), utf8(text)) << utf8(text);
  }
}

TEST(TextForms, AnyOtherTextIsLeftAsItIs) {
  // The first four bytes of a real prompt match no whole text, so they must come back untouched.
  const std::string_view cut_prompt = texts::name_prompt.substr(0, 4);
  for (const std::string_view other : {std::string_view(), std::string_view("4"), cut_prompt}) {
    EXPECT_EQ(utf8_form(other), other);
  }
}

}  // namespace
}  // namespace zodiac
