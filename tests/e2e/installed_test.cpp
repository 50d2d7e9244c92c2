// Starts the installed `zodiac` command as a user does, installed with
// `cmake --install` into a prefix of the test's own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.h"
#include "support/gbk.h"
#include "support/posix_fds.h"
#include "support/transcript.h"
#include "usage_texts.h"

namespace zodiac {
namespace {

using enum ZodiacSign;
using namespace zodiac::test_support;

const std::string build_tree = ZODIAC_BUILD_TREE;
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

const Installation& installation() {
  static const Installation installed;
  return installed;
}

// The command line that starts the installed zodiac, with LANG set to `locale`.
std::vector<std::string> command(const std::string& locale) {
  return {"/usr/bin/env",
          "-u",
          "LC_ALL",
          "-u",
          "LC_CTYPE",
          "LANG=" + locale,
          installation().prefix() + "/bin/zodiac"};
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

TEST(Installed, AtAUtf8TerminalTheDialogueShowsInUtf8) {
  EXPECT_EQ(output_of(command("C.UTF-8"), true, "李雷\n十二月\n２５号\n\n\n"),
            utf8(transcript(Capricorn)));
}

TEST(Installed, AtAUtf8TerminalHelpShowsInUtf8) {
  std::vector<std::string> zodiac = command("C.UTF-8");
  zodiac.push_back("--help");
  EXPECT_EQ(output_of(zodiac, true, ""), utf8(usage::help_text.gbk));
}

TEST(Installed, OutputToAPipeStaysGbk) {
  EXPECT_GBK_EQ(output_of(command("C.UTF-8"), false, "someone\n4\n25\n\n\n"), transcript(Taurus));
}

}  // namespace
}  // namespace zodiac
