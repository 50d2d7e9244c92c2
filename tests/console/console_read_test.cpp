#include "console/console_read.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zodiac {
namespace {

// Ctrl+C at a Windows console cuts a read short in one of two ways; neither may end
// the input, so that the console's handler ends the program before the dialogue
// writes anything more.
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

// A console that hands over scripted reads (ASCII) and writes down, in order, each read
// and each wait for an interrupt; its wait returns, as where Ctrl+C is ignored.
struct ScriptedReads {
  struct Read {
    ConsoleReadResult result;
    std::string_view characters;
  };
  std::vector<Read> reads;
  std::size_t next = 0;
  std::vector<std::string> log;
};

class ScriptedConsole {
 public:
  explicit constexpr ScriptedConsole(ScriptedReads* script) : script_(script) {}

  bool line_input() const { return true; }

  ConsoleReadResult read(std::span<wchar_t> into) {
    script_->log.emplace_back("read");
    if (script_->next == script_->reads.size()) return {false, 0, false};
    const ScriptedReads::Read& read = script_->reads[script_->next++];
    EXPECT_LE(read.characters.size(), into.size());
    for (std::size_t at = 0; at < read.characters.size(); ++at) {
      into[at] = static_cast<wchar_t>(static_cast<unsigned char>(read.characters[at]));
    }
    return read.result;
  }

  void await_interrupt() { script_->log.emplace_back("await interrupt"); }

  std::size_t to_gbk(std::wstring_view units, std::span<char> into) {
    for (std::size_t at = 0; at < units.size(); ++at) into[at] = static_cast<char>(units[at]);
    return units.size();
  }

 private:
  ScriptedReads* script_;
};

// Ctrl+C cuts a read short, then the person types a line. The interrupt is awaited
// before the console is read again: there the process ends where Ctrl+C ends it, and
// nothing typed after it is taken. Where it returns (Ctrl+C ignored), the read is made
// again and its line is the input.
TEST(ConsoleReader, AReadThatCtrlCCutShortIsMadeAgainOnlyAfterAwaitingTheInterrupt) {
  for (const ConsoleReadResult interrupted :
       {ConsoleReadResult{true, 0, false}, ConsoleReadResult{false, 0, true}}) {
    SCOPED_TRACE(interrupted.succeeded ? "succeeded with nothing" : "aborted");
    ScriptedReads script;
    script.reads = {{interrupted, ""}, {{true, 3, false}, "4\r\n"}};
    ConsoleReader<ScriptedConsole> reader(&script);
    std::array<char, 64> into{};
    const std::size_t got = reader.read(into);
    EXPECT_EQ(std::string(into.data(), got), std::string("4\r\n"));
    EXPECT_EQ(script.log, (std::vector<std::string>{"read", "await interrupt", "read"}));
  }
}

}  // namespace
}  // namespace zodiac
