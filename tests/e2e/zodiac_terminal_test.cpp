// Runs the built program as a person does, at a terminal: typed into an interactive
// bash on a pseudo-terminal of its own, with job control, line editing and the
// terminal's own echo, and read off that terminal's screen. The shell finds it
// through a guard that has the kernel kill it should it change the terminal's
// settings: it only ever reads.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/types.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "consultation/dialogue_texts.h"
#include "consultation/sign_table.h"
#include "support/child_process.h"
#include "support/gbk.h"
#include "support/interactive_shell.h"
#include "support/posix_harness.h"
#include "support/transcript.h"

namespace zodiac {
namespace {

using enum ZodiacSign;
using namespace zodiac::test_support;

const std::string transcripts = ZODIAC_TRANSCRIPTS;

std::string program_directory() { return ZODIAC_GUARDED_DIRECTORY; }

// Why the guard cannot run here, if it cannot.
std::optional<std::string> no_guard() {
  if (auto why = seccomp_unavailable()) return "the guard that the shell starts " + *why;
  return std::nullopt;
}

// One thing a person does at the terminal.
struct Step {
  enum class Kind {
    Command,  // Types this once the shell shows its prompt.
    Answer,   // Types this once a program reads a line (wait_until_read).
    Keys,     // Types this at once.
    See,      // Waits until the screen shows this.
  };
  Kind kind;
  std::string text;
};

Step command(std::string keys) { return {Step::Kind::Command, std::move(keys)}; }
Step answer(std::string keys) { return {Step::Kind::Answer, std::move(keys)}; }
Step keys(std::string keys) { return {Step::Kind::Keys, std::move(keys)}; }
Step see(std::string text) { return {Step::Kind::See, std::move(text)}; }

// `zodiac` run at the shell's prompt, each answer typed once its prompt shows.
std::vector<Step> run_answering(const std::string& month, const std::string& day) {
  return {command("zodiac\r"),  see(utf8(texts::name_prompt.gbk)),
          answer("李雷\r"),     see(utf8(texts::month_prompt.gbk)),
          answer(month + "\r"), see(utf8(texts::day_prompt.gbk)),
          answer(day + "\r"),   see("!!"),
          answer("\r\r")};
}

// The process named `command` in the terminal's foreground job that sleeps in a read
// of its standard input, or in the poll before one; -1 if there is none. Until a
// program reads, what is typed goes to the shell's line editor; a person is never
// that quick, but a test is.
pid_t reader_at(int keyboard, std::string_view command) {
  const pid_t job = ::tcgetpgrp(keyboard);
  termios mode{};
  if (job <= 0 || ::tcgetattr(keyboard, &mode) != 0 || (mode.c_lflag & ICANON) == 0) return -1;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream stat_file(entry.path() / "stat");
    std::string stat;
    if (!std::getline(stat_file, stat)) continue;
    // pid (command) state ppid pgrp ...
    const std::size_t open = stat.find('(');
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) continue;
    if (stat.substr(open + 1, close - open - 1) != command) continue;
    std::istringstream fields(stat.substr(close + 2));
    char state = 0;
    pid_t parent = 0;
    pid_t group = 0;
    fields >> state >> parent >> group;
    if (group != job || state != 'S') continue;
    std::ifstream syscall_file(entry.path() / "syscall");
    std::string number;
    std::string first_argument;
    syscall_file >> number >> first_argument;
    const bool reads = number == "0" && first_argument == "0x0";
    const bool polls = number == "7" || number == "271";
    if (reads || polls) return static_cast<pid_t>(std::stoi(entry.path().filename().string()));
  }
  return -1;
}

// Waits until `command` reads at the terminal; its pid, or -1 if it never does.
pid_t wait_until_read(int keyboard, std::string_view command = "zodiac") {
  for (int tries = 0; tries < 2000; ++tries) {
    if (const pid_t reader = reader_at(keyboard, command); reader > 0) return reader;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return -1;
}

// Hexadecimal, as od writes it on one line: the bytes themselves, through the terminal.
std::string hex(std::string_view bytes) {
  std::ostringstream out;
  for (const char byte : bytes) {
    constexpr char digits[] = "0123456789abcdef";
    const auto value = static_cast<unsigned char>(byte);
    out << digits[value >> 4] << digits[value & 15];
  }
  return out.str();
}

struct TerminalCase {
  std::string_view label;
  bool iutf8;
  std::vector<Step> steps;
  std::optional<ZodiacSign> sign;  // Whose message the screen shows.
  int status;                      // The exit status the shell reports.
};

void PrintTo(const TerminalCase& c, std::ostream* out) {
  *out << c.label << (c.iutf8 ? "" : ", without IUTF8");
}

class AtAUtf8Terminal : public ::testing::TestWithParam<TerminalCase> {};

// Does each step in turn, as a person at the shell's terminal.
void perform(InteractiveShell& shell, const std::vector<Step>& steps) {
  for (const Step& step : steps) {
    switch (step.kind) {
      case Step::Kind::Command:
        ASSERT_TRUE(shell.wait_for(InteractiveShell::prompt)) << shell.screen();
        shell.type(step.text);
        break;
      case Step::Kind::Answer:
        ASSERT_GT(wait_until_read(shell.keyboard()), 0) << shell.screen();
        shell.type(step.text);
        break;
      case Step::Kind::Keys:
        shell.type(step.text);
        break;
      case Step::Kind::See:
        ASSERT_TRUE(shell.wait_for(step.text)) << "not shown: " << step.text << "\n"
                                               << shell.screen();
        break;
    }
  }
}

TEST_P(AtAUtf8Terminal, BehavesAsAProgramOfTheShell) {
  if (const auto why = no_guard()) GTEST_SKIP() << *why;
  const TerminalCase& c = GetParam();
  InteractiveShell shell({"C.UTF-8", c.iutf8, program_directory()});
  perform(shell, c.steps);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  ASSERT_TRUE(shell.wait_for(InteractiveShell::prompt)) << shell.screen();
  shell.type("echo \"status=$?\"\r");
  EXPECT_TRUE(shell.wait_for("status=" + std::to_string(c.status) + "\r\n")) << shell.screen();
  if (c.sign) {
    EXPECT_NE(shell.screen().find(utf8(sign_message(*c.sign).gbk)), std::string::npos)
        << shell.screen();
  }
}

const std::string typed_month_with_erases = "十二 ab\x17\x7f\x7f";  // Ctrl-W, two erases: 十.

// Where standard input was left non-blocking by whoever started the program.
const std::string non_blocking_zodiac =
    "perl -MFcntl -e 'fcntl(STDIN, F_SETFL, O_NONBLOCK) or die; exec \"zodiac\"'\r";

const TerminalCase terminal_cases[] = {
    {"typed Chinese answers", true, run_answering("十二月", "２５号"), Capricorn, 0},
    {"answers pasted, the sixth line left for the shell",
     true,
     {command("zodiac; read x; echo \"got:$x\"\r"), see(utf8(texts::name_prompt.gbk)),
      answer("李雷\r十二月\r２５号\r\r\rmore\r"), see("got:more")},
     Capricorn,
     0},
    {"Ctrl-W and erase", true, run_answering(typed_month_with_erases, "25"), Scorpio, 0},
    {"Ctrl-W and erase", false, run_answering(typed_month_with_erases, "25"), Scorpio, 0},
    // Without IUTF8 an erase takes back one byte of 三; the rest of it is no answer.
    {"erase", false, run_answering("十三\x7f二月", "二十五号"), Capricorn, 0},
    // Each erase blanks one column, half of a wide character, and takes back one byte:
    // three take back the three bytes of 三, and the line holds 十二月, though the
    // screen shows 二月 alone.
    {"three erases over two wide characters", false, run_answering("十三\x7f\x7f\x7f二月", "25"),
     Capricorn, 0},
    // Ctrl-W takes back the bytes of 二 alone (the driver takes 十's last for a word's
    // end), so the line holds 十9, read as 19, though the screen shows 9.
    {"Ctrl-W over wide characters", false,
     run_answering("2",
                   "十二\x17"
                   "9"),
     Pisces, 0},
    {"half-width digits in numerals, spaces before units", true,
     run_answering("十2 月", "2十5　号"), Capricorn, 0},
    {"full-width signs and exponents", true, run_answering("＋１２", "２．５ｅ１"), Capricorn, 0},
    {"erase with non-blocking input",
     false,
     {command(non_blocking_zodiac), see(utf8(texts::name_prompt.gbk)), answer("李雷\r"),
      see(utf8(texts::month_prompt.gbk)), answer("十三\x7f二月\r"),
      see(utf8(texts::day_prompt.gbk)), answer("25\r"), see("!!"), answer("\r\r")},
     Capricorn,
     0},
    {"Ctrl-Z, then fg",
     false,
     // Stopped while it waits for the month, whose erase must still take back 三.
     {command("zodiac\r"), see(utf8(texts::name_prompt.gbk)), answer("李雷\r"),
      see(utf8(texts::month_prompt.gbk)), answer("\x1a"), see("Stopped"), command("fg\r"),
      answer("十三\x7f二\r"), see(utf8(texts::day_prompt.gbk)), answer("25\r"), see("!!"),
      answer("\r\r")},
     Capricorn,
     0},
    {"Ctrl-Z, bg, then fg",
     false,
     // Stopped at the month, sent on in the background, where its read stops it again,
     // then brought back: it reads in the terminal's own mode, Enter ending a line.
     {command("set -b\r"), command("zodiac\r"), see(utf8(texts::name_prompt.gbk)), answer("李雷\r"),
      see(utf8(texts::month_prompt.gbk)), answer("\x1a"), see("Stopped"), command("bg\r"),
      see("Stopped"), keys("fg\r"), answer("十三\x7f二\r"), see(utf8(texts::day_prompt.gbk)),
      answer("25\r"), see("!!"), answer("\r\r")},
     Capricorn,
     0},
    {"started with &, then fg",
     true,
     // With set -b the shell says at once that the job has stopped at its first read,
     // as it says at its next prompt to a person, who is never quick enough to see
     // the difference: fg before the shell knows would find a job it thinks runs. It
     // shows no new prompt after saying so.
     {command("set -b\r"), command("zodiac &\r"), see("Stopped"), keys("fg\r"), answer("李雷\r"),
      see(utf8(texts::month_prompt.gbk)), answer("12\r"), see(utf8(texts::day_prompt.gbk)),
      answer("25\r"), see("!!"), answer("\r\r")},
     Capricorn,
     0},
    {"Ctrl-C",
     true,
     {command("zodiac\r"), see(utf8(texts::name_prompt.gbk)), answer("\x03")},
     std::nullopt,
     130},
};

std::string case_name(const ::testing::TestParamInfo<TerminalCase>& c) {
  std::string name = std::string(c.param.label) + (c.param.iutf8 ? "" : " without IUTF8");
  for (char& character : name) {
    if (std::isalnum(static_cast<unsigned char>(character)) == 0) character = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Person, AtAUtf8Terminal, ::testing::ValuesIn(terminal_cases), case_name);

// Answers that a GBK terminal or ssh client types where the locale is UTF-8, C or
// unset read as from a pipe, whether or not the driver's erase takes back bytes: its
// bytes may look like UTF-8 characters cut short (四月 is CB C4 D4 C2).
TEST(AtATerminal, GbkTypedWhereTheLocaleIsNotGbkReadsAsFromAPipe) {
  if (const auto why = no_guard()) GTEST_SKIP() << *why;
  const struct {
    const char* month;
    const char* day;
    ZodiacSign sign;
  } answers[] = {
      {"三月", "二十五日", Aries},
      {"四月份", "二十号", Taurus},
      {"五月", "三十一日", Gemini},
      {"七月份", "八号", Cancer},
      {"八月", "十号", Leo},
      {"九月", "三十日", Libra},
      {"十二月份", "二十五号", Capricorn},
      {"4", "二十一号", Taurus},
      {"十2 月", "2十5号", Capricorn},
  };
  const struct {
    std::string locale;
    bool iutf8;
  } terminals[] = {{"C.UTF-8", true}, {"C.UTF-8", false}, {"", false}, {"C", true}};
  for (const auto& terminal : terminals) {
    InteractiveShell shell({terminal.locale, terminal.iutf8, program_directory()});
    for (const auto& a : answers) {
      SCOPED_TRACE(std::string(a.month) + " " + a.day + " at '" + terminal.locale + "'" +
                   (terminal.iutf8 ? "" : " without IUTF8"));
      perform(shell, {command("zodiac\r"), answer("李雷\r"), answer(gbk(a.month) + "\r"),
                      answer(gbk(a.day) + "\r"), see(utf8(sign_message(a.sign).gbk)), see("!!"),
                      answer("\r\r")});
      ASSERT_FALSE(::testing::Test::HasFatalFailure());
    }
  }
}

// The program run again and again at a shell's terminal without IUTF8, its output
// going to a pipe and shown on the screen in hexadecimal, so that what it makes of
// answers typed there can be set beside what it makes of the same bytes piped.
class RunsAtATerminal {
 public:
  explicit RunsAtATerminal(const std::string& locale)
      : shell_({locale, false, program_directory()}) {
    shell_.type(
        "while :; do zodiac | od -An -v -tx1 | tr -d ' \\n'; printf ' <%s>\\n' ran; done\r");
  }

  // Types `lines`, each ended with Enter, and gives every byte the run wrote; nullopt
  // if it did not end.
  std::optional<std::string> output_of(const std::vector<std::string>& lines) {
    if (wait_until_read(shell_.keyboard()) < 0) return std::nullopt;
    for (const std::string& line : lines) shell_.type(line + "\r");
    if (!shell_.wait_for(ran)) return std::nullopt;
    const std::string& screen = shell_.screen();
    const std::size_t end = screen.rfind(ran);
    const std::size_t start = screen.rfind('\n', end) + 1;
    std::string bytes;
    for (std::size_t at = start; at + 1 < end; at += 2) {
      bytes += static_cast<char>(std::stoi(screen.substr(at, 2), nullptr, 16));
    }
    return bytes;
  }

  const std::string& screen() const { return shell_.screen(); }

 private:
  static constexpr std::string_view ran = " <ran>";
  InteractiveShell shell_;
};

// Every byte the program writes for `lines` piped to it, each ended with a line feed.
std::string piped_output(const std::vector<std::string>& lines) {
  std::string input;
  for (const std::string& line : lines) input += line + "\n";
  const Fd answers = pipe_with(input);
  Pipe output = make_pipe();
  run_program({ZODIAC_EXECUTABLE}, answers.get(), output.write.get());
  output.write.reset();
  return read_available(output.read.get());
}

// The locales whose terminals are shown UTF-8: UTF-8, C, and none.
const char* const non_gbk_locales[] = {"C.UTF-8", "C", ""};

// The answers of GBK terminals that once read a number here and none from a pipe:
// Chinese text before the number, in the month's place and in the day's.
TEST(AtATerminal, GbkTextAroundTheNumberTypedWithoutIutf8ReadsAsFromAPipe) {
  if (const auto why = no_guard()) GTEST_SKIP() << *why;
  for (const char* locale : non_gbk_locales) {
    RunsAtATerminal terminal(locale);
    for (const char* answer : {"日期25", "是4", "我是12月的", "七 3", "五 25"}) {
      for (const bool month : {true, false}) {
        SCOPED_TRACE(std::string(answer) + (month ? " as the month" : " as the day") + " at '" +
                     locale + "'");
        const std::vector<std::string> lines{gbk("李雷"), month ? gbk(answer) : "4",
                                             month ? "25" : gbk(answer), "", ""};
        const std::optional<std::string> typed = terminal.output_of(lines);
        ASSERT_TRUE(typed) << terminal.screen();
        EXPECT_GBK_EQ(*typed, piped_output(lines));
      }
    }
  }
}

// An answer as a person types it at a terminal without IUTF8, the line its driver
// hands over, each erase having taken back the byte before it, and the line as the
// screen shows it, without the character that erases cut short.
struct TypedAnswer {
  std::string keys;
  std::string line;
  std::string shown;
  bool in_gbk = false;
};

// Everyday answers, Chinese text around a number, typed in GBK or in UTF-8; some of
// those in UTF-8 with a character half erased, and some holding a rare character.
class EverydayAnswers {
 public:
  explicit EverydayAnswers(unsigned seed) : random_(seed) {}

  std::string name() { return encoded(pick(names)); }

  TypedAnswer next() {
    std::string text = std::string(pick(before)) + pick(numbers) + pick(units) + pick(after);
    if (chance(8)) text.insert(somewhere_in(text), pick(rare));
    if (chance(55)) {
      const std::string line = gbk(text);
      return {line, line, line, true};
    }
    if (!chance(25)) return {text, text, text};
    // A character typed, then one or two of its bytes erased.
    const std::size_t at = somewhere_in(text);
    const std::string erased = pick(erased_characters);
    const std::size_t erases = chance(50) ? 1 : 2;
    return {text.substr(0, at) + erased + std::string(erases, '\x7f') + text.substr(at),
            text.substr(0, at) + erased.substr(0, erased.size() - erases) + text.substr(at), text};
  }

 private:
  static constexpr const char* names[] = {"李雷", "韩梅梅", "王小明", "someone", "张伟"};
  static constexpr const char* before[] = {"",     "",       "",     "",           "我是", "日期",
                                           "是",   "生日",   "大概", "我的生日是", "农历", "阳历",
                                           "今年", "应该是", "嗯，", "好像是",     "七",   "五 ",
                                           " ",    "　",     "月份", "日子是"};
  static constexpr const char* numbers[] = {
      "4",      "12",   "25",     "7",  "31", "1",  "007",  "3.5", "１２",   "２５", "十二",
      "二十五", "廿五", "三十一", "七", "五", "十", "2十5", "〇",  "12月25", "0"};
  static constexpr const char* units[] = {"", "", "", "月", "日", "号", "月份", " 月", "号吧"};
  static constexpr const char* after[] = {"",   "",   "",   "",   "的",    "吧", "左右", "啦",
                                          "四", "三", "呢", "哦", " 谢谢", "。", "！",   "日"};
  // Characters of GB2312's second level whose two GBK bytes begin a UTF-8 character
  // of three bytes: what the README names as reading otherwise.
  static constexpr const char* rare[] = {"岚", "瀚", "宸", "岐", "浏", "姗"};
  static constexpr const char* erased_characters[] = {"三", "月", "号", "李", "é"};

  template <std::size_t size>
  const char* pick(const char* const (&list)[size]) {
    return list[std::uniform_int_distribution<std::size_t>(0, size - 1)(random_)];
  }
  // A place between two characters of the UTF-8 `text`, or at either end.
  std::size_t somewhere_in(const std::string& text) {
    std::size_t at = std::uniform_int_distribution<std::size_t>(0, text.size())(random_);
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
    return at;
  }
  bool chance(int percent) { return std::uniform_int_distribution(1, 100)(random_) <= percent; }
  std::string encoded(const std::string& text) { return chance(50) ? gbk(text) : text; }

  std::mt19937 random_;
};

// Whether the README names `answer` as one that may read otherwise here: typed in
// GBK, it holds a character whose two bytes begin a UTF-8 character of three or four
// bytes, and its bytes are what erases can leave of UTF-8: whole characters, and
// characters cut short, each followed by a whole one or by the end.
bool named_by_the_readme(const TypedAnswer& answer) {
  if (!answer.in_gbk) return false;
  const auto begins_a_longer_utf8_character = [](std::string_view character) {
    return character.size() == 2 && static_cast<unsigned char>(character[0]) >= 0xE0 &&
           static_cast<unsigned char>(character[0]) <= 0xF4 &&
           (static_cast<unsigned char>(character[1]) & 0xC0) == 0x80;
  };
  const std::vector<std::string_view> characters = gbk_characters(answer.line);
  if (std::none_of(characters.begin(), characters.end(), begins_a_longer_utf8_character)) {
    return false;
  }
  const auto byte = [&answer](std::size_t at) {
    return static_cast<unsigned char>(answer.line[at]);
  };
  const auto continues = [&](std::size_t at) {
    return at < answer.line.size() && (byte(at) & 0xC0) == 0x80;
  };
  // Read as UTF-8: how many bytes the character at `at` announces (0 for none it can
  // start), and how many it has.
  const auto announced = [&](std::size_t at) -> std::size_t {
    const unsigned char first = byte(at);
    return first < 0x80                     ? 1
           : first >= 0xC2 && first <= 0xDF ? 2
           : first >= 0xE0 && first <= 0xEF ? 3
           : first >= 0xF0 && first <= 0xF4 ? 4
                                            : 0;
  };
  const auto present = [&](std::size_t at) {
    std::size_t length = 1;
    while (length < announced(at) && continues(at + length)) ++length;
    return length;
  };
  for (std::size_t at = 0; at < answer.line.size();) {
    if (announced(at) == 0) return false;
    const std::size_t length = present(at);
    const bool cut_short = length < announced(at);
    at += length;
    if (cut_short && at < answer.line.size() &&
        (announced(at) == 0 || present(at) < announced(at))) {
      return false;
    }
  }
  return true;
}

// A setting from the environment, for a longer run (tools/terminal-differential).
unsigned setting(const char* name, unsigned otherwise) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? static_cast<unsigned>(std::stoul(value)) : otherwise;
}

// Everyday answers typed at a terminal without IUTF8 whose locale is not GBK's, set
// beside the same bytes piped: each run that writes otherwise is one where an erase
// cut a character short, or one the README names.
TEST(AtATerminal, EverydayAnswersTypedWithoutIutf8ReadAsFromAPipe) {
  if (const auto why = no_guard()) GTEST_SKIP() << *why;
  const unsigned seed = setting("ZODIAC_DIFFERENTIAL_SEED", 32);
  const unsigned runs = setting("ZODIAC_DIFFERENTIAL_RUNS", 90);
  EverydayAnswers answers(seed);
  unsigned alike = 0;
  unsigned as_shown = 0;
  unsigned named = 0;
  unsigned other = 0;
  for (const char* locale : non_gbk_locales) {
    RunsAtATerminal terminal(locale);
    for (unsigned run = 0; run < runs / std::size(non_gbk_locales); ++run) {
      const std::string name = answers.name();
      const TypedAnswer month = answers.next();
      const TypedAnswer day = answers.next();
      const std::optional<std::string> typed =
          terminal.output_of({name, month.keys, day.keys, "", ""});
      ASSERT_TRUE(typed) << terminal.screen();
      const auto piped = [&](const std::string& month_line, const std::string& day_line) {
        return piped_output({name, month_line, day_line, "", ""});
      };
      // What else the README says such a run may read as: the answers as the screen
      // shows them, or otherwise where it names the answer.
      const bool erased = month.shown != month.line || day.shown != day.line;
      if (*typed == piped(month.line, day.line)) {
        ++alike;
      } else if (erased && *typed == piped(month.shown, day.shown)) {
        ++as_shown;
      } else if (named_by_the_readme(month) || named_by_the_readme(day)) {
        ++named;
      } else {
        ++other;
        const auto said = [](const TypedAnswer& answer) {
          return answer.in_gbk ? "GBK " + utf8(answer.line) : "UTF-8 bytes " + hex(answer.line);
        };
        ADD_FAILURE() << "at '" << locale << "': " << said(month) << ", " << said(day)
                      << "\ntyped: " << readable(*typed)
                      << "\npiped: " << readable(piped(month.line, day.line));
      }
    }
  }
  std::cout << "seed " << seed << ": " << alike + as_shown + named + other << " runs: " << alike
            << " read as from a pipe, " << as_shown << " as the screen showed an erase, " << named
            << " otherwise where the README names a rare character, " << other << " otherwise\n";
}

// Input at the terminal, output to a pipe: what an erase left of a character is read
// as the person saw it all the same.
TEST(AtAUtf8Terminal, WithOutputElsewhereAnErasedCharacterStillGoes) {
  if (const auto why = no_guard()) GTEST_SKIP() << *why;
  InteractiveShell shell({"C.UTF-8", false, program_directory()});
  perform(shell, {command("zodiac | od -An -v -tx1 | tr -d ' \\n'; echo\r"), answer("李雷\r"),
                  answer("十三\x7f二月\r"), answer("25\r"), answer("\r\r")});
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  EXPECT_TRUE(shell.wait_for(hex(transcript(Capricorn)) + "\r\n")) << shell.screen();
}

// A run killed while it waits, under a parent that puts nothing back (dash here),
// leaves the terminal's settings exactly as they were before it started.
TEST(AtATerminal, AKilledRunLeavesTheTerminalAsItWas) {
  if (const auto why = no_guard()) GTEST_SKIP() << *why;
  for (const bool iutf8 : {false, true}) {
    InteractiveShell shell({"C.UTF-8", iutf8, program_directory()});
    ASSERT_TRUE(shell.wait_for(InteractiveShell::prompt)) << shell.screen();
    shell.type("sh -c 'read x; zodiac; echo \"killed=$?\"; read y'\r");
    ASSERT_GT(wait_until_read(shell.keyboard(), "sh"), 0) << shell.screen();
    termios before{};
    ASSERT_EQ(::tcgetattr(shell.keyboard(), &before), 0);
    shell.type("\r");
    const pid_t reader = wait_until_read(shell.keyboard());
    ASSERT_GT(reader, 0) << shell.screen();
    ::kill(reader, SIGTERM);
    ASSERT_TRUE(shell.wait_for("killed=143")) << shell.screen();
    ASSERT_GT(wait_until_read(shell.keyboard(), "sh"), 0) << shell.screen();
    termios after{};
    ASSERT_EQ(::tcgetattr(shell.keyboard(), &after), 0);
    EXPECT_TRUE(same_terminal_settings(before, after)) << "IUTF8 " << iutf8;
    shell.type("\r");
  }
}

// The terminal goes away (its window closed, the ssh connection lost) while the
// program waits for an answer, where SIGHUP is ignored: the hung-up terminal ends
// the input, and the program its run.
TEST(AtATerminal, AHangUpEndsTheRunWhereSighupIsIgnored) {
  if (const auto why = no_guard()) GTEST_SKIP() << *why;
  char status_file[] = "/tmp/zodiac-hang-up-XXXXXX";
  const int file = ::mkstemp(status_file);
  ASSERT_GE(file, 0);
  ::close(file);
  {
    // The shell's end sends the job a SIGCONT as the program ends, which a sanitized
    // build's leak check would wait for ever after.
    InteractiveShell shell({.locale = "C.UTF-8",
                            .iutf8 = true,
                            .program_directory = program_directory(),
                            .leak_check = false});
    shell.type("sh -c \"trap '' HUP; zodiac; echo status=\\$? > " + std::string(status_file) +
               "\"\r");
    ASSERT_TRUE(shell.wait_for(utf8(texts::name_prompt.gbk))) << shell.screen();
    shell.hang_up();
    // Long enough for a loaded machine; a run the hang-up did not end never writes.
    std::string said;
    for (int tries = 0; tries < 6000 && said.empty(); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::ifstream in(status_file);
      std::getline(in, said);
    }
    EXPECT_EQ(said, "status=0") << "still in the session:\n" << shell.session_processes();
  }
  ::unlink(status_file);
}

// Answers from a pipe or a file, while the dialogue shows at the terminal.
TEST(AtAUtf8Terminal, AnswersFromAPipeOrAFileShowInUtf8) {
  if (const auto why = no_guard()) GTEST_SKIP() << *why;
  InteractiveShell shell({"C.UTF-8", true, program_directory()});
  shell.type("printf '李雷\\n十二月\\n２５号\\n\\n\\nmore\\n' | (zodiac; cat)\r");
  EXPECT_TRUE(shell.wait_for(utf8(sign_message(Capricorn).gbk))) << shell.screen();
  EXPECT_TRUE(shell.wait_for("!!more\r\n")) << shell.screen();
  // The GBK answers of a transcript: the same sign as when the output goes to a pipe.
  ASSERT_TRUE(shell.wait_for(InteractiveShell::prompt));
  shell.type("zodiac < " + transcripts + "/leo.in\r");
  EXPECT_TRUE(shell.wait_for(utf8(sign_message(Leo).gbk))) << shell.screen();
}

TEST(AtAUtf8Terminal, OutputToAPipeStaysGbk) {
  if (const auto why = no_guard()) GTEST_SKIP() << *why;
  InteractiveShell shell({"C.UTF-8", true, program_directory()});
  shell.type("zodiac < " + transcripts + "/taurus.in | od -An -v -tx1 | tr -d ' \\n'; echo\r");
  EXPECT_TRUE(shell.wait_for(hex(transcript(Taurus)) + "\r\n")) << shell.screen();
}

// A GBK terminal is shown the GBK bytes, its driver turning each LF into CR LF.
TEST(AtAGbkTerminal, TheDialogueShowsInGbk) {
  if (const auto why = no_guard()) GTEST_SKIP() << *why;
  for (const std::string locale : {"zh_CN.GBK", "zh_CN.GB18030", "zh_CN"}) {
    InteractiveShell shell({locale, true, program_directory()});
    shell.type("zodiac < " + transcripts + "/taurus.in\r");
    std::string shown = transcript(Taurus);
    shown.replace(shown.find('\n'), 1, "\r\n");
    EXPECT_TRUE(shell.wait_for(shown)) << locale;
  }
}

// At a GBK terminal an erase takes back one byte of a two-byte character, and the
// line keeps the first. Those bytes are read as they are: 1月⌫2 holds 1, a lead
// byte and 2, which reads 1, and 十三⌫二月 no number, whether or not IUTF8 is set.
TEST(AtAGbkTerminal, AnErasedCharacterLeavesItsFirstByte) {
  if (const auto why = no_guard()) GTEST_SKIP() << *why;
  for (const bool iutf8 : {false, true}) {
    InteractiveShell shell({"zh_CN.GBK", iutf8, program_directory()});
    for (const auto& [month, sign] : {std::pair{"1月\x7f"
                                                "2",
                                                std::optional{Aquarius}},
                                      std::pair{"十三\x7f二月", std::optional<ZodiacSign>{}}}) {
      perform(shell, {command("zodiac\r"), answer("李雷\r"), answer(gbk(month) + "\r"),
                      answer("25\r"), see("!!"), answer("\r\r")});
      ASSERT_FALSE(::testing::Test::HasFatalFailure());
      ASSERT_TRUE(shell.wait_for(InteractiveShell::prompt)) << shell.screen();
      shell.type("echo; echo \"shown\"\r");
      ASSERT_TRUE(shell.wait_for("shown\r\n")) << shell.screen();
      const std::string& screen = shell.screen();
      const std::string run = screen.substr(screen.rfind(texts::name_prompt.gbk));
      for (std::size_t at = 0; at < sign_count; ++at) {
        const auto shown = static_cast<ZodiacSign>(at);
        EXPECT_EQ(run.find(sign_message(shown).gbk) != std::string::npos, sign == shown)
            << month << (iutf8 ? "" : " without IUTF8") << ": " << readable(run);
      }
    }
  }
}

}  // namespace
}  // namespace zodiac
