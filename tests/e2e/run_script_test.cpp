// Starts zodiac as a user does: by the README's run command (tools/run, which starts
// the program of the build tree) and by the installed `zodiac` command (installed
// with `cmake --install` into a prefix of the test's own).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "consultation/texts.h"
#include "support/child_process.h"
#include "support/gbk.h"
#include "support/posix_fds.h"
#include "support/transcript.h"
#include "usage.h"

namespace zodiac {
namespace {

using enum ZodiacSign;
using namespace zodiac::test_support;

const std::string build_tree = ZODIAC_BUILD_TREE;
const std::string run_script = ZODIAC_RUN_SCRIPT;
const std::string cmake = ZODIAC_CMAKE_COMMAND;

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
  const std::string& prefix() const { return prefix_.path(); }

 private:
  TemporaryDirectory prefix_;
};

enum class Start { RunCommand, Installed };

void PrintTo(Start start, std::ostream* out) {
  *out << (start == Start::RunCommand ? "tools/run" : "the installed zodiac");
}

const Installation& installation() {
  static const Installation installed;
  return installed;
}

// The command line that starts zodiac the given way, with LANG set to `locale`.
std::vector<std::string> command(Start start, const std::string& locale) {
  std::vector<std::string> line{"/usr/bin/env", "-u", "LC_ALL", "-u", "LC_CTYPE", "LANG=" + locale};
  if (start == Start::RunCommand) {
    line.insert(line.end(), {"ZODIAC_BUILD=" + build_tree, "/bin/sh", run_script});
  } else {
    line.push_back(installation().prefix() + "/bin/zodiac");
  }
  return line;
}

// What a run writes, its output going to a terminal or to a pipe.
std::string output_of(const std::vector<std::string>& zodiac, bool at_terminal,
                      std::string_view answers) {
  const Terminal terminal = make_terminal();
  Pipe output = make_pipe();
  const Fd input = file_with(answers);
  const Outcome outcome =
      run_program(zodiac, input.get(), at_terminal ? terminal.slave.get() : output.write.get());
  EXPECT_EQ(outcome.exit_status, 0);
  output.write.reset();
  return at_terminal ? read_available(terminal.master.get(), 100)
                     : read_available(output.read.get());
}

class EitherWay : public ::testing::TestWithParam<Start> {};

TEST_P(EitherWay, AtAUtf8TerminalTheDialogueShowsInUtf8) {
  EXPECT_EQ(output_of(command(GetParam(), "C.UTF-8"), true, "李雷\n十二月\n２５号\n\n\n"),
            utf8(transcript(Capricorn)));
}

TEST_P(EitherWay, AtAUtf8TerminalHelpShowsInUtf8) {
  std::vector<std::string> zodiac = command(GetParam(), "C.UTF-8");
  zodiac.push_back("--help");
  EXPECT_EQ(output_of(zodiac, true, ""), utf8(usage::help_text));
}

TEST_P(EitherWay, OutputToAPipeStaysGbk) {
  EXPECT_GBK_EQ(output_of(command(GetParam(), "C.UTF-8"), false, "someone\n4\n25\n\n\n"),
                transcript(Taurus));
}

INSTANTIATE_TEST_SUITE_P(Start, EitherWay, ::testing::Values(Start::RunCommand, Start::Installed));

// No launcher stands between the command and the program.
TEST(Installed, TheCommandIsTheProgramItself) {
  const Outcome same =
      run_program({cmake, "-E", "compare_files", installation().prefix() + "/bin/zodiac",
                   build_tree + "/zodiac"},
                  -1, -1);
  EXPECT_EQ(same.exit_status, 0);
}

TEST(RunCommand, WithNothingBuiltItSaysHowToBuild) {
  TemporaryDirectory empty_build;
  Pipe error = make_pipe();
  const Outcome outcome =
      run_program({"/usr/bin/env", "ZODIAC_BUILD=" + empty_build.path(), "/bin/sh", run_script}, -1,
                  -1, error.write.get());
  error.write.reset();
  EXPECT_EQ(outcome.exit_status, 127);
  EXPECT_NE(read_available(error.read.get()).find("cmake --workflow --preset program"),
            std::string::npos);
}

}  // namespace
}  // namespace zodiac
