/*
 * Tests truncate_to_int32 and read_whole_number. truncate_to_int32 must drop the fraction toward
 * zero and wrap the whole part modulo 2^32 into the int32 range while its magnitude stays below
 * 2^63; larger magnitudes, NaNs and infinities give 0. A single table of cases serves every test.
 * The fixture tests rerun that table under each rounding mode, with exception flags watched and,
 * on glibc, with the invalid-operation trap enabled. read_whole_number must convert exactly one
 * scripted answer line and write nothing.
 */
#include "consultation/answer_conversion.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "support/scripted_console.h"

namespace zodiac {
namespace {

using test_support::ScriptedConsole;

// Builds exact powers of two at compile time, so the table can name values just around 2^31, 2^32,
// 2^52, 2^53 and 2^63 exactly.
constexpr double two_to(int power) { return power == 0 ? 1.0 : 2.0 * two_to(power - 1); }

struct TruncationCase {
  double x;
  std::int32_t expected;
};

const TruncationCase truncation_cases[] = {
    {3.0, 3},
    {12.0, 12},
    {3.9, 3},
    {-3.9, -3},
    {1.0, 1},
    {1.9, 1},
    {-1.5, -1},
    {0.9, 0},
    {-0.9, 0},
    {-0.5, 0},
    {-0.0, 0},
    {0.0, 0},
    {std::numeric_limits<double>::denorm_min(), 0},
    {two_to(31) - 1, 2147483647},
    {two_to(31), -2147483647 - 1},
    {-two_to(31), -2147483647 - 1},
    {-two_to(31) - 1, 2147483647},
    {two_to(32) - 1, -1},
    {two_to(32), 0},
    {two_to(32) + 3, 3},
    {two_to(32) + 3.7, 3},
    {-(two_to(32) + 3), -3},
    {two_to(51) + 5, 5},
    {two_to(52) - 1, -1},
    {two_to(52) - 1.5, -2},
    {two_to(52) + 1, 1},
    {two_to(53) + 2, 2},
    {two_to(63) - 1024, -1024},
    {two_to(63), 0},
    {1e19, 0},
    {1e20, 0},
    {-two_to(63), 0},
    {-two_to(63) - 2048, 0},
    {-1e19, 0},
    {std::numeric_limits<double>::max(), 0},
    {std::numeric_limits<double>::lowest(), 0},
    {std::numeric_limits<double>::quiet_NaN(), 0},
    {-std::numeric_limits<double>::quiet_NaN(), 0},
    {std::numeric_limits<double>::signaling_NaN(), 0},
    {std::numeric_limits<double>::infinity(), 0},
    {-std::numeric_limits<double>::infinity(), 0},
};

void expect_truncation_table() {
  for (const TruncationCase& c : truncation_cases) {
    // On failure, the input is printed in hexfloat so its exact bits can be seen.
    EXPECT_EQ(truncate_to_int32(c.x), c.expected) << std::hexfloat << c.x;
  }
}

TEST(TruncateToInt32, GivesTheTableResults) { expect_truncation_table(); }

// Restores the floating-point environment that a test changes.
class FloatingPointEnvironment : public ::testing::Test {
 protected:
  // Saves the whole environment before the test, so a test that changes the rounding mode or
  // raises flags leaves later tests unaffected.
  void SetUp() override { ASSERT_EQ(std::fegetenv(&saved_), 0); }
  void TearDown() override { std::fesetenv(&saved_); }

 private:
  std::fenv_t saved_{};
};

TEST_F(FloatingPointEnvironment, SameResultsUnderEveryRoundingModeWhichStaysAsItWas) {
  for (const int mode : {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(std::fesetround(mode), 0);
    expect_truncation_table();
    // The conversion must also leave the rounding mode as it found it.
    EXPECT_EQ(std::fegetround(), mode);
  }
}

TEST_F(FloatingPointEnvironment, RaisesNoInvalidOperation) {
  // Clears any flags set earlier, so only an invalid operation raised by these conversions can
  // fail the check.
  std::feclearexcept(FE_ALL_EXCEPT);
  for (const TruncationCase& c : truncation_cases) (void)truncate_to_int32(c.x);
  EXPECT_EQ(std::fetestexcept(FE_INVALID), 0);
}

#if defined(__GLIBC__)
// With the trap enabled, an invalid operation would end the test with SIGFPE.
TEST_F(FloatingPointEnvironment, RunsWithTheInvalidOperationTrapEnabled) {
  // feenableexcept is a glibc extension that returns -1 when it cannot enable the trap.
  if (feenableexcept(FE_INVALID) == -1) {
#ifdef ZODIAC_TESTS_EMULATED
    GTEST_SKIP() << "the emulator the tests run under cannot trap an invalid operation "
                    "(feenableexcept fails)";
#else
    FAIL() << "feenableexcept(FE_INVALID) failed";
#endif
  }
  for (const int mode : {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO}) {
    ASSERT_EQ(std::fesetround(mode), 0);
    expect_truncation_table();
  }
}
#endif

struct AnswerCase {
  std::string line;
  std::int32_t expected;
};

// Each line is read as a number and then truncated like the table: "3.9" gives 3. Text that is not
// a number gives 0, and so does an empty line.
TEST(ReadWholeNumber, ConvertsOneAnswerLine) {
  const AnswerCase cases[] = {
      {"3\n", 3},   {"12\n", 12},
      {"21\n", 21}, {"4294967299\n", 3},  // 2^32 + 3 wraps, it is not clamped.
      {"-7\n", -7}, {"3.9\n", 3},
      {"abc\n", 0}, {"\n", 0},
  };
  for (const AnswerCase& c : cases) {
    const ScriptedConsole console(c.line);
    EXPECT_EQ(read_whole_number(), c.expected) << c.line;
    // Reading an answer must not echo or prompt.
    EXPECT_TRUE(console.written().empty());
  }
}

TEST(ReadWholeNumber, AMissingAnswerCountsAsAnEmptyOne) {
  // Empty input, with no line end at all, must also give 0.
  const ScriptedConsole console("");
  EXPECT_EQ(read_whole_number(), 0);
}

TEST(ReadWholeNumber, TakesExactlyOneLine) {
  const ScriptedConsole console("4\n25\nrest\n");
  // Only the first line, up to and including its newline, is consumed; the next read starts at
  // "25".
  EXPECT_EQ(read_whole_number(), 4);
  EXPECT_EQ(console.unread(), "25\nrest\n");
  EXPECT_EQ(read_whole_number(), 25);
  EXPECT_EQ(console.unread(), "rest\n");
}

}  // namespace
}  // namespace zodiac
