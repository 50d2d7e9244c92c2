#include "console/console_read.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace zodiac {
namespace {

// Ctrl+C at a Windows console, which no test can press under Wine, cuts a read short
// in one of two ways; neither may end the input, so that the console's handler ends
// the program before the dialogue writes anything more.
TEST(JudgeConsoleRead, CtrlCIsNeverTheEndOfInput) {
  const struct {
    bool succeeded;
    std::size_t characters;
    bool aborted;
    ConsoleRead judged;
  } cases[] = {
      {true, 1, false, ConsoleRead::Characters},  {true, 510, false, ConsoleRead::Characters},
      {true, 0, false, ConsoleRead::Interrupted}, {false, 0, true, ConsoleRead::Interrupted},
      {false, 0, false, ConsoleRead::Ended},      {false, 3, false, ConsoleRead::Ended},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(judge_console_read(c.succeeded, c.characters, c.aborted), c.judged)
        << c.succeeded << " " << c.characters << " " << c.aborted;
  }
}

}  // namespace
}  // namespace zodiac
