// Runs tools/run, the README's way to start the program, at a pseudo-terminal:
// under luit where the terminal is not GBK, and directly where it is, where luit
// is missing, or where the output is not a terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <string_view>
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

const std::string program = ZODIAC_EXECUTABLE;
const std::string run_script = ZODIAC_RUN_SCRIPT;
constexpr std::string_view luit_hint = "install luit 2";

// A directory of its own whose `locale` command names the given character set.
class FakeLocale {
 public:
  explicit FakeLocale(std::string_view charmap) {
    std::string pattern = "/tmp/zodiac-locale-XXXXXX";
    directory_ = ::mkdtemp(pattern.data());
    const Fd script(::open((directory_ + "/locale").c_str(), O_WRONLY | O_CREAT, 0755));
    write_fully(script.get(), "#!/bin/sh\necho " + std::string(charmap) + "\n");
  }
  ~FakeLocale() {
    ::unlink((directory_ + "/locale").c_str());
    ::rmdir(directory_.c_str());
  }
  FakeLocale(const FakeLocale&) = delete;
  FakeLocale& operator=(const FakeLocale&) = delete;

  const std::string& directory() const { return directory_; }

 private:
  std::string directory_;
};

// The command that runs tools/run with the given search path and environment.
std::vector<std::string> run_with(const std::string& path) {
  return {"/usr/bin/env",      "PATH=" + path, "LANG=C.UTF-8", "LC_ALL=",
          "ZODIAC=" + program, "/bin/sh",      run_script};
}

bool luit_2_installed() {
  Pipe version = make_pipe();
  const Outcome outcome =
      run_program({"/bin/sh", "-c", "luit -V"}, -1, version.write.get(), version.write.get());
  version.write.reset();
  return outcome.exit_status == 0 && read_available(version.read.get()).starts_with("luit - 2");
}

// Whether `text` arrives at the terminal before long.
bool shows(int terminal, std::string_view text) {
  return read_until(terminal, text).find(text) != std::string::npos;
}

TEST(RunScript, UnderLuitTheDialogueIsInTheTerminalsCharacterSet) {
  if (!luit_2_installed()) GTEST_SKIP() << "luit 2 is not installed";
  const Terminal terminal = make_terminal();
  ChildProcess run(run_with("/usr/bin:/bin"), terminal.slave.get(), terminal.slave.get());
  const int keyboard = terminal.master.get();

  EXPECT_TRUE(shows(keyboard, utf8(texts::name_prompt)));
  write_fully(keyboard, "someone\r");
  EXPECT_TRUE(shows(keyboard, utf8(texts::month_prompt)));
  write_fully(keyboard, "十二月\r");  // Typed in UTF-8, read by the program in GBK.
  EXPECT_TRUE(shows(keyboard, utf8(texts::day_prompt)));
  write_fully(keyboard, "２５\r");
  // luit's own terminal ends lines its way: the closing text is looked for from its
  // line end on.
  const std::string thanks = utf8(texts::closing_text.substr(texts::closing_text.find('\n') + 1));
  const std::string ending = read_until(keyboard, thanks);
  EXPECT_NE(ending.find(utf8(sign_message(Capricorn))), std::string::npos);
  EXPECT_NE(ending.find(thanks), std::string::npos);
  write_fully(keyboard, "\r\r");
  EXPECT_EQ(run.wait().exit_status, 0);
}

// Runs tools/run at a terminal with answers already typed; what it wrote there and
// on standard error.
struct TerminalRun {
  std::string output;
  std::string error;
  int exit_status;
};

TerminalRun run_at_terminal(const std::string& path) {
  const Terminal terminal = make_terminal();
  write_fully(terminal.master.get(), "someone\n4\n25\n\n\n");
  Pipe error = make_pipe();
  const Outcome outcome =
      run_program(run_with(path), terminal.slave.get(), terminal.slave.get(), error.write.get());
  error.write.reset();
  return {read_available(terminal.master.get(), 100), read_available(error.read.get()),
          outcome.exit_status};
}

TEST(RunScript, WithoutLuitRunsTheProgramAndSaysOnceHowToGetIt) {
  const FakeLocale utf8_terminal("UTF-8");
  const TerminalRun run = run_at_terminal(utf8_terminal.directory());  // No luit on this path.
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_GBK_EQ(run.output, transcript(Taurus));
  EXPECT_NE(run.error.find(luit_hint), std::string::npos);
  EXPECT_EQ(run.error.find(luit_hint), run.error.rfind(luit_hint));
}

TEST(RunScript, AtAGbkTerminalRunsTheProgramDirectly) {
  const FakeLocale gbk_terminal("GBK");
  const TerminalRun run = run_at_terminal(gbk_terminal.directory() + ":/usr/bin:/bin");
  EXPECT_EQ(run.exit_status, 0);
  EXPECT_GBK_EQ(run.output, transcript(Taurus));
  EXPECT_EQ(run.error, "");
}

TEST(RunScript, OutputThatIsNoTerminalStaysInGbk) {
  const FakeLocale utf8_terminal("UTF-8");
  const Fd input = file_with("someone\n4\n25\n\n\n");
  Pipe output = make_pipe();
  Pipe error = make_pipe();
  const Outcome outcome = run_program(run_with(utf8_terminal.directory() + ":/usr/bin:/bin"),
                                      input.get(), output.write.get(), error.write.get());
  output.write.reset();
  error.write.reset();
  EXPECT_EQ(outcome.exit_status, 0);
  EXPECT_GBK_EQ(read_available(output.read.get()), transcript(Taurus));
  EXPECT_EQ(read_available(error.read.get()), "");
}

}  // namespace
}  // namespace zodiac
