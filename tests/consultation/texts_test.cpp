// Every text of the program: its GBK form is its UTF-8 form by the platform's codec,
// whoever made the Text.
#include <gtest/gtest.h>

#include <string_view>

#include "console/text.h"
#include "consultation/dialogue_texts.h"
#include "consultation/sign_messages.h"
#include "support/gbk.h"
#include "usage_texts.h"

namespace zodiac {
namespace {

using test_support::gbk;

// Each program text must be non-empty in UTF-8, and its GBK bytes must equal test_support::gbk
// applied to that UTF-8. This holds for the dialogue, the sign messages and the usage texts.
TEST(Texts, EachIsItsSourceInGbkAndInUtf8) {
  // Pairs each Text with its name, so SCOPED_TRACE can say which text failed.
  const struct {
    std::string_view name;
    Text text;
  } every_text[] = {
      {"name_prompt", texts::name_prompt},
      {"month_prompt", texts::month_prompt},
      {"day_prompt", texts::day_prompt},
      {"closing_text", texts::closing_text},
      {"aries_message", texts::aries_message},
      {"taurus_message", texts::taurus_message},
      {"gemini_message", texts::gemini_message},
      {"cancer_message", texts::cancer_message},
      {"leo_message", texts::leo_message},
      {"virgo_message", texts::virgo_message},
      {"libra_message", texts::libra_message},
      {"scorpio_message", texts::scorpio_message},
      {"sagittarius_message", texts::sagittarius_message},
      {"capricorn_message", texts::capricorn_message},
      {"aquarius_message", texts::aquarius_message},
      {"pisces_message", texts::pisces_message},
      {"help_text", usage::help_text},
      {"version_text", usage::version_text},
  };
  for (const auto& [name, text] : every_text) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(text.utf8.empty());
    // EXPECT_GBK_EQ compares the raw GBK bytes.
    EXPECT_GBK_EQ(text.gbk, gbk(text.utf8));
  }
}

}  // namespace
}  // namespace zodiac
