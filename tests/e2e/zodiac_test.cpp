// Runs the built program as a user or a script would, and compares the bytes it
// writes, the input it leaves and its exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "consultation/texts.h"
#include "support/child_process.h"
#include "support/posix_fds.h"
#include "support/transcript.h"

namespace zodiac {
namespace {

using enum ZodiacSign;
using namespace zodiac::testing;

const std::string program = ZODIAC_EXECUTABLE;
constexpr std::string_view answers = "someone\n4\n25\nx\ny\nmore\n";
constexpr std::string_view after_five_lines = "more\n";

// The program's output, collected through a pipe.
struct Capture {
  Pipe pipe = make_pipe();
  std::string take() {
    pipe.write.reset();
    return read_available(pipe.read.get());
  }
};

TEST(Zodiac, AnswersFromAFile) {
  const Fd input = file_with(answers);
  Capture output;
  const Outcome outcome = run_program({program}, input.get(), output.pipe.write.get());
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(output.take(), transcript(Taurus));
  EXPECT_EQ(offset_of(input.get()), static_cast<long>(answers.size() - after_five_lines.size()));
}

TEST(Zodiac, AnswersFromAPipe) {
  const Fd input = pipe_with(answers);
  Capture output;
  const Outcome outcome = run_program({program}, input.get(), output.pipe.write.get());
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(output.take(), transcript(Taurus));
  EXPECT_EQ(read_available(input.get()), after_five_lines);
}

// As a shell user writes it: `(zodiac; cat) < answers.txt` and `... | (zodiac; cat)`.
TEST(Zodiac, TheNextReaderGetsWhatFollowsTheFifthLine) {
  const std::vector<std::string> then_cat{"/bin/sh", "-c", "\"$0\"; cat", program};
  for (const bool from_pipe : {false, true}) {
    const Fd input = from_pipe ? pipe_with(answers) : file_with(answers);
    Capture output;
    EXPECT_EQ(run_program(then_cat, input.get(), output.pipe.write.get()).exit_status, 0);
    EXPECT_EQ(output.take(), transcript(Taurus) + std::string(after_five_lines))
        << (from_pipe ? "pipe" : "file");
  }
}

// Reads from `terminal` until `expected` has arrived whole, or a few seconds pass.
std::string read_until(const Terminal& terminal, std::string_view expected) {
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (seen.size() < expected.size() && std::chrono::steady_clock::now() < deadline) {
    seen += read_available(terminal.master.get(), 50);
  }
  return seen;
}

// Each answer is typed only once its prompt has appeared: a prompt held back in a
// buffer until the next line would stall this dialogue.
TEST(Zodiac, AtATerminalEachPromptIsShownBeforeItsAnswerIsAwaited) {
  const Terminal terminal = make_terminal();
  ChildProcess zodiac({program}, terminal.slave.get(), terminal.slave.get());
  EXPECT_EQ(read_until(terminal, texts::name_prompt), texts::name_prompt);
  write_fully(terminal.master.get(), "someone\n");
  EXPECT_EQ(read_until(terminal, texts::month_prompt), texts::month_prompt);
  write_fully(terminal.master.get(), "3\n");
  EXPECT_EQ(read_until(terminal, texts::day_prompt), texts::day_prompt);
  write_fully(terminal.master.get(), "25\n");
  const std::string ending = std::string(sign_message(Aries)) + std::string(texts::closing_text);
  EXPECT_EQ(read_until(terminal, ending), ending);
  write_fully(terminal.master.get(), "x\ny\nmore\n");
  EXPECT_EQ(zodiac.wait().exit_status, 0);
  EXPECT_EQ(read_available(terminal.slave.get(), 100), after_five_lines);
}

TEST(Zodiac, InputEndingEarlyStillEndsTheRun) {
  const struct {
    std::string_view input;
    std::optional<ZodiacSign> sign;
  } cases[] = {
      {"", std::nullopt},           {"someone\n", std::nullopt},
      {"someone\n4", Aries},  // Day 0 of April; the last line needs no line end.
      {"someone\n4\n25\n", Taurus}, {"someone\n4\n25\nx", Taurus},
  };
  for (const auto& c : cases) {
    const Fd input = pipe_with(c.input);
    Capture output;
    EXPECT_EQ(run_program({program}, input.get(), output.pipe.write.get()).exit_status, 0);
    EXPECT_EQ(output.take(), transcript(c.sign)) << c.input;
  }
}

TEST(Zodiac, UnreadableInputIsTheEndOfInput) {
  const Fd null_device(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  const Fd directory(::open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (const int input : {-1, null_device.get(), directory.get()}) {
    Capture output;
    EXPECT_EQ(run_program({program}, input, output.pipe.write.get()).exit_status, 0);
    EXPECT_EQ(output.take(), transcript(std::nullopt)) << "input fd " << input;
  }
}

TEST(Zodiac, UnwritableOutputChangesNothingElse) {
  const Fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  Pipe broken = make_pipe();
  broken.read.reset();
  for (const int output : {-1, full.get(), broken.write.get()}) {
    const Fd input = file_with(answers);
    const Outcome outcome = run_program({program}, input.get(), output);
    EXPECT_EQ(outcome.signal, 0) << "output fd " << output;
    EXPECT_EQ(outcome.exit_status, 0) << "output fd " << output;
    EXPECT_EQ(offset_of(input.get()), static_cast<long>(answers.size() - after_five_lines.size()))
        << "output fd " << output;
  }
}

// A line far longer than memory is consumed whole; its end is still found exactly.
TEST(Zodiac, AGiantLineNeitherGrowsMemoryNorLosesItsEnd) {
  const Fd small_input = file_with(answers);
  const Outcome small = run_program({program}, small_input.get(), -1);

  const long long giant = 5LL << 30;  // Past 2^32, in a sparse file that costs no disk.
  Fd input = file_with("");
  ASSERT_EQ(::ftruncate(input.get(), giant), 0);
  ASSERT_EQ(::lseek(input.get(), giant, SEEK_SET), giant);
  const std::string rest_of_five_lines = "\n4\n25\nx\ny\n";
  write_fully(input.get(), rest_of_five_lines + std::string(after_five_lines));
  ASSERT_EQ(::lseek(input.get(), 0, SEEK_SET), 0);
  Capture output;
  const Outcome outcome =
      run_program({program}, input.get(), output.pipe.write.get(), std::chrono::minutes(2));
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_EQ(output.take(), transcript(Taurus));
  EXPECT_EQ(offset_of(input.get()), giant + static_cast<long long>(rest_of_five_lines.size()));
  EXPECT_LE(outcome.peak_memory_kib, small.peak_memory_kib + 1024);
}

}  // namespace
}  // namespace zodiac
