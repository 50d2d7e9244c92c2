/*
 * Tests run_consultation against a ScriptedConsole. A run reads five lines (a name, a month, a day
 * and two more), then writes the prompts, the sign's message and the closing text. transcript
 * builds the expected GBK output from the sign, or from nullopt when the date has none, and
 * EXPECT_GBK_EQ compares the bytes. The cases cover bad answers, CRLF line ends, input that ends
 * early, and input that arrives in pieces.
 */
#include "consultation/dialogue.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "consultation/dialogue_texts.h"
#include "consultation/sign_table.h"
#include "support/gbk.h"
#include "support/scripted_console.h"
#include "support/transcript.h"

namespace zodiac {
namespace {

using enum ZodiacSign;
using test_support::ScriptedConsole;
using test_support::transcript;

struct RunCase {
  std::string input;
  std::optional<ZodiacSign> sign;
};

TEST(RunConsultation, WritesThePromptsTheSignAndTheClosingText) {
  // Bad answers are not asked again. Month 0 or 13 has no sign. "late" reads as day 0, and day 0
  // of February falls to the sign ending in February. The trailing \r of CRLF input must not
  // change the date.
  const RunCase cases[] = {
      {"someone\n3\n25\nx\ny\n", Aries},
      {"someone\n4\n25\nx\ny\n", Taurus},
      {"\n12\n31\n\n\n", Capricorn},
      {"someone\n0\n15\nx\ny\n", std::nullopt},
      {"someone\n13\n15\nx\ny\n", std::nullopt},
      {"someone\nApril\n25\nx\ny\n", std::nullopt},  // Not asked again: it reads as 0.
      {"someone\n2\nlate\nx\ny\n", Aquarius},        // Day 0 of February.
      {"someone\r\n4\r\n25\r\nx\r\ny\r\n", Taurus},
  };
  for (const RunCase& c : cases) {
    const ScriptedConsole console(c.input);
    EXPECT_EQ(run_consultation(), 0);
    EXPECT_GBK_EQ(console.written(), transcript(c.sign)) << c.input;
    // All five lines, and only those, are consumed from each input.
    EXPECT_EQ(console.unread(), "");
  }
}

TEST(RunConsultation, TheNameChangesNothing) {
  // The cases are an empty name, an ordinary one, a 10000-byte one and one made of non-ASCII
  // bytes; all must give the same output.
  for (const std::string& name : {std::string(), std::string("Li Lei"), std::string(10000, 'n'),
                                  std::string("\xC0\xEE\xC0\xD7")}) {
    const ScriptedConsole console(name + "\n8\n23\n\n\n");
    EXPECT_EQ(run_consultation(), 0);
    EXPECT_GBK_EQ(console.written(), transcript(Virgo));
  }
}

TEST(RunConsultation, ReadsExactlyFiveLinesHoweverTheInputArrives) {
  const std::string input = "someone\n7\n23\nfirst\nsecond\nmore\nand more";
  // Windows of 1, 2, 7 and the whole input size must give the same run. The first five lines are
  // always taken, and "more\nand more" is left unread.
  for (const std::size_t window : {std::size_t{1}, std::size_t{2}, std::size_t{7}, input.size()}) {
    const ScriptedConsole console(input, window);
    EXPECT_EQ(run_consultation(), 0);
    EXPECT_GBK_EQ(console.written(), transcript(Leo)) << "window " << window;
    EXPECT_EQ(console.unread(), "more\nand more") << "window " << window;
  }
}

TEST(RunConsultation, InputEndingEarlyStillRunsToTheEnd) {
  // Missing answers read as 0. "someone\n5" is May with day 0, which goes to the sign ending in
  // May. A day of 3 stays there, and a day of 30 passes into Gemini.
  const RunCase cases[] = {
      {"", std::nullopt},         // Month and day read as 0.
      {"someone", std::nullopt},  // The name without its line end counts.
      {"someone\n5", Taurus},     // Day 0 of May.
      {"someone\n5\n", Taurus},   {"someone\n5\n3", Taurus},
      {"someone\n5\n30", Gemini}, {"someone\n5\n30\nfirst", Gemini},
  };
  for (const RunCase& c : cases) {
    const ScriptedConsole console(c.input);
    EXPECT_EQ(run_consultation(), 0);
    EXPECT_GBK_EQ(console.written(), transcript(c.sign)) << c.input;
  }
}

// Wherever the input ends, the run writes every prompt and the closing text, and
// nothing after the closing text.
TEST(RunConsultation, InputEndingAtAnyByteWritesTheWholeFrame) {
  const std::string input = "someone\n5\n30\nfirst\nsecond\n";
  const std::string prompts = std::string(texts::name_prompt.gbk)
                                  .append(texts::month_prompt.gbk)
                                  .append(texts::day_prompt.gbk);
  // The loop cuts the input at every length from 0 through the full size, so it also covers ends
  // in the middle of a number or before a newline.
  for (std::size_t length = 0; length <= input.size(); ++length) {
    const ScriptedConsole console(std::string_view(input).substr(0, length));
    EXPECT_EQ(run_consultation(), 0);
    EXPECT_TRUE(console.written().starts_with(prompts)) << "input cut to " << length;
    EXPECT_TRUE(console.written().ends_with(texts::closing_text.gbk)) << "input cut to " << length;
  }
}

}  // namespace
}  // namespace zodiac
