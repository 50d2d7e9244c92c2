// Starts zodiac as a user does: by the README's run command (tools/run, which
// starts the launcher of the build tree) and by the installed `zodiac` command
// (installed with `cmake --install` into a prefix of the test's own). At a UTF-8
// terminal the dialogue shows in UTF-8 and typed Chinese answers count, with or
// without luit 2 on the path; output to a pipe stays GBK byte for byte.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "consultation/texts.h"
#include "support/child_process.h"
#include "support/gbk.h"
#include "support/posix_fds.h"
#include "support/transcript.h"

namespace zodiac {
namespace {

using enum ZodiacSign;
using namespace zodiac::test_support;

const std::string build_tree = ZODIAC_BUILD_TREE;
const std::string run_script = ZODIAC_RUN_SCRIPT;
const std::string cmake = ZODIAC_CMAKE_COMMAND;

// The answers of the Capricorn dialogue as a person types them at a UTF-8 terminal.
constexpr std::string_view typed_answers[] = {"李雷", "十二月", "２５号", "", ""};
constexpr std::string_view piped_answers = "李雷\n十二月\n２５号\n\n\n";

// A directory of the test's own, removed with what it holds.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string pattern = "/tmp/zodiac-e2e-XXXXXX";
    path_ = ::mkdtemp(pattern.data());
  }
  ~TemporaryDirectory() { run_program({"/bin/rm", "-rf", path_}, -1, -1); }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// `cmake --install` of the build tree into a prefix of its own.
class Installation {
 public:
  Installation() {
    const Fd quiet(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    const Outcome outcome =
        run_program({cmake, "--install", build_tree, "--prefix", prefix_.path()}, -1, quiet.get());
    if (outcome.exit_status != 0) ADD_FAILURE() << "cmake --install failed";
  }
  std::string command() const { return prefix_.path() + "/bin/zodiac"; }
  std::string program() const { return prefix_.path() + "/libexec/zodiac/zodiac"; }

 private:
  TemporaryDirectory prefix_;
};

// A directory whose `luit` is the old one (x11-utils' 1.1.1), which has no GBK.
class OldLuit {
 public:
  OldLuit() {
    const Fd script(::open((directory_.path() + "/luit").c_str(), O_WRONLY | O_CREAT, 0755));
    write_fully(script.get(), "#!/bin/sh\necho 'luit - 1.1.1'\nexit 1\n");
  }
  const std::string& directory() const { return directory_.path(); }

 private:
  TemporaryDirectory directory_;
};

bool luit_2_installed() {
  Pipe version = make_pipe();
  const Outcome outcome = run_program({"/bin/sh", "-c", "PATH=/usr/bin:/bin luit -V"}, -1,
                                      version.write.get(), version.write.get());
  version.write.reset();
  return outcome.exit_status == 0 && read_available(version.read.get()).starts_with("luit - 2");
}

enum class Start { RunCommand, Installed };
enum class Luit { Old, Version2 };

std::string name_of(Start start) { return start == Start::RunCommand ? "RunCommand" : "Installed"; }
void PrintTo(Start start, std::ostream* out) { *out << name_of(start); }
void PrintTo(Luit luit, std::ostream* out) { *out << (luit == Luit::Old ? "old luit" : "luit 2"); }
std::string start_name(const ::testing::TestParamInfo<Start>& start) {
  return name_of(start.param);
}

// The command line that starts zodiac the given way, at a terminal whose locale
// is `locale`, with `path` to search.
std::vector<std::string> command(Start start, const std::string& locale, const std::string& path,
                                 const std::string& build = build_tree) {
  static const Installation installation;
  std::vector<std::string> line{
      "/usr/bin/env",         "-u", "LC_ALL", "-u", "LC_CTYPE", "LANG=" + locale, "PATH=" + path,
      "ZODIAC_BUILD=" + build};
  if (start == Start::RunCommand) {
    line.insert(line.end(), {"/bin/sh", run_script});
  } else {
    line.push_back(installation.command());
  }
  return line;
}

// What the shell reports as the exit status.
int shell_status(const Outcome& outcome) {
  return outcome.signal != 0 ? 128 + outcome.signal : outcome.exit_status;
}

// Everything the program writes in the Capricorn dialogue, as a UTF-8 terminal shows it.
std::string capricorn_in_utf8() { return utf8(transcript(Capricorn)); }

class AtAUtf8Terminal : public ::testing::TestWithParam<std::tuple<Start, Luit>> {
 protected:
  void SetUp() override {
    if (std::get<1>(GetParam()) == Luit::Version2 && !luit_2_installed()) {
      GTEST_SKIP() << "luit 2 is not installed";
    }
  }
  std::vector<std::string> zodiac() const {
    const std::string path = std::get<1>(GetParam()) == Luit::Old
                                 ? old_luit_.directory() + ":/usr/bin:/bin"
                                 : "/usr/bin:/bin";
    return command(std::get<0>(GetParam()), "C.UTF-8", path);
  }

 private:
  OldLuit old_luit_;
};

TEST_P(AtAUtf8Terminal, TypedChineseAnswersCountAndTheDialogueShowsInUtf8) {
  const Terminal terminal = make_terminal();
  const int keyboard = terminal.master.get();
  ChildProcess run(zodiac(), terminal.slave.get(), terminal.slave.get());
  const std::string_view prompts[] = {texts::name_prompt, texts::month_prompt, texts::day_prompt};
  std::string screen;
  for (std::size_t i = 0; i < std::size(typed_answers); ++i) {
    if (i < std::size(prompts)) {
      screen += read_until(keyboard, utf8(prompts[i]));
    } else if (i == std::size(prompts)) {
      screen += read_until(keyboard, "!!");
    }
    write_fully(keyboard, std::string(typed_answers[i]) + "\r");
  }
  const Outcome outcome = run.wait();
  screen += read_available(keyboard, 100);
  EXPECT_EQ(screen, capricorn_in_utf8());
  EXPECT_EQ(outcome.exit_status, 0);
}

TEST_P(AtAUtf8Terminal, AnswersFromAPipeCount) {
  const Terminal terminal = make_terminal();
  const Fd answers = pipe_with(piped_answers);
  const Outcome outcome = run_program(zodiac(), answers.get(), terminal.slave.get());
  EXPECT_EQ(read_available(terminal.master.get(), 100), capricorn_in_utf8());
  EXPECT_EQ(outcome.exit_status, 0);
}

// As a shell user writes it: `(zodiac; cat) < answers.txt`.
TEST_P(AtAUtf8Terminal, TheNextReaderGetsWhatFollowsTheFifthLineOfAFile) {
  const Terminal terminal = make_terminal();
  const Fd answers = file_with(std::string(piped_answers) + "more\n");
  std::vector<std::string> then_cat{"/bin/sh", "-c", "\"$@\"; cat", "sh"};
  const std::vector<std::string> start = zodiac();
  then_cat.insert(then_cat.end(), start.begin(), start.end());
  const Outcome outcome = run_program(then_cat, answers.get(), terminal.slave.get());
  EXPECT_EQ(read_available(terminal.master.get(), 100), capricorn_in_utf8() + "more\n");
  EXPECT_EQ(outcome.exit_status, 0);
}

TEST_P(AtAUtf8Terminal, OneEraseTakesBackOneChineseCharacter) {
  const Terminal terminal = make_terminal();
  const int keyboard = terminal.master.get();
  ChildProcess run(zodiac(), terminal.slave.get(), terminal.slave.get());
  read_until(keyboard, utf8(texts::name_prompt));
  // The line discipline's erase key is DEL: 十三, erased back to 十, then 二月.
  write_fully(keyboard, "李雷\r十三\x7f二月\r２５\r\r\r");
  const Outcome outcome = run.wait();
  EXPECT_NE(read_available(keyboard, 100).find(utf8(sign_message(Capricorn))), std::string::npos);
  EXPECT_EQ(outcome.exit_status, 0);
}

TEST_P(AtAUtf8Terminal, CtrlCEndsItWithStatus130) {
  const Terminal terminal = make_terminal();
  const int keyboard = terminal.master.get();
  ChildProcess run(zodiac(), terminal.slave.get(), terminal.slave.get());
  read_until(keyboard, utf8(texts::name_prompt));
  write_fully(keyboard, "\x03");
  EXPECT_EQ(shell_status(run.wait()), 130);
}

std::string case_name(const ::testing::TestParamInfo<std::tuple<Start, Luit>>& start) {
  return name_of(std::get<0>(start.param)) +
         (std::get<1>(start.param) == Luit::Old ? "WithoutLuit2" : "WithLuit2");
}

INSTANTIATE_TEST_SUITE_P(Launcher, AtAUtf8Terminal,
                         ::testing::Combine(::testing::Values(Start::RunCommand, Start::Installed),
                                            ::testing::Values(Luit::Old, Luit::Version2)),
                         case_name);

// Output, and error, of a run whose answers are already waiting.
struct Finished {
  std::string output;
  std::string error;
  Outcome outcome;
};

Finished run_with_output_to(const std::vector<std::string>& zodiac, bool output_at_terminal,
                            std::string_view answers) {
  const Terminal terminal = make_terminal();
  Pipe output = make_pipe();
  Pipe error = make_pipe();
  const Fd input = file_with(answers);
  Finished run;
  run.outcome = run_program(zodiac, input.get(),
                            output_at_terminal ? terminal.slave.get() : output.write.get(),
                            error.write.get());
  output.write.reset();
  error.write.reset();
  run.output = output_at_terminal ? read_available(terminal.master.get(), 100)
                                  : read_available(output.read.get());
  run.error = read_available(error.read.get());
  return run;
}

class EitherWay : public ::testing::TestWithParam<Start> {};

TEST_P(EitherWay, OutputToAPipeStaysGbk) {
  const Finished run = run_with_output_to(command(GetParam(), "C.UTF-8", "/usr/bin:/bin"), false,
                                          "someone\n4\n25\n\n\n");
  EXPECT_GBK_EQ(run.output, transcript(Taurus));
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(run.outcome.exit_status, 0);
}

TEST_P(EitherWay, AtAGbkTerminalTheProgramSpeaksForItself) {
  for (const std::string locale : {"zh_CN.GBK", "zh_CN.gb18030", "zh_CN"}) {
    const Finished run = run_with_output_to(command(GetParam(), locale, "/usr/bin:/bin"), true,
                                            gbk("李雷\n十二月\n２５号\n\n\n"));
    EXPECT_GBK_EQ(run.output, transcript(Capricorn)) << locale;
    EXPECT_EQ(run.outcome.exit_status, 0) << locale;
  }
}

TEST_P(EitherWay, WithoutTheProgramItSaysSoAndFails) {
  TemporaryDirectory empty_build;
  static const Installation bare;
  ::unlink(bare.program().c_str());
  const std::vector<std::string> zodiac =
      GetParam() == Start::RunCommand
          ? command(GetParam(), "C.UTF-8", "/usr/bin:/bin", empty_build.path())
          : std::vector<std::string>{"/usr/bin/env", "-u",           "LC_ALL",      "-u",
                                     "LC_CTYPE",     "LANG=C.UTF-8", bare.command()};
  for (const bool at_terminal : {false, true}) {
    const Finished run = run_with_output_to(zodiac, at_terminal, "someone\n4\n25\n\n\n");
    EXPECT_NE(shell_status(run.outcome), 0) << at_terminal;
    EXPECT_NE(run.error.find(GetParam() == Start::RunCommand ? "cmake --workflow --preset program"
                                                             : "cannot start"),
              std::string::npos)
        << run.error;
    EXPECT_EQ(run.output, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Launcher, EitherWay,
                         ::testing::Values(Start::RunCommand, Start::Installed), start_name);

}  // namespace
}  // namespace zodiac
