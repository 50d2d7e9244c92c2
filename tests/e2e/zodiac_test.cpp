// Runs the built program as a user or a script would, and compares the bytes it
// writes, the input it leaves and its exit status.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "consultation/dialogue_texts.h"
#include "support/child_process.h"
#include "support/gbk.h"
#include "support/posix_fds.h"
#include "support/transcript.h"
#include "usage_texts.h"
#include "zodiac_version.h"

namespace zodiac {
namespace {

using enum ZodiacSign;
using namespace zodiac::test_support;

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

// From a file the program seeks back to just past the fifth line; from a pipe it
// takes no more than the five lines.
TEST(Zodiac, AnswersFromAFileOrAPipe) {
  for (const bool from_pipe : {false, true}) {
    const Fd input = from_pipe ? pipe_with(answers) : file_with(answers);
    Capture output;
    const Outcome outcome = run_program({program}, input.get(), output.pipe.write.get());
    const char* const feed = from_pipe ? "pipe" : "file";
    EXPECT_EQ(outcome.exit_status, 0) << feed;
    EXPECT_GBK_EQ(output.take(), transcript(Taurus)) << feed;
    if (from_pipe) {
      EXPECT_EQ(read_available(input.get()), after_five_lines);
    } else {
      EXPECT_EQ(offset_of(input.get()),
                static_cast<long>(answers.size() - after_five_lines.size()));
    }
  }
}

// As a shell user writes it: `(zodiac; cat) < answers.txt` and `... | (zodiac; cat)`.
TEST(Zodiac, TheNextReaderGetsWhatFollowsTheFifthLine) {
  const std::vector<std::string> then_cat{"/bin/sh", "-c", "\"$0\"; cat", program};
  for (const bool from_pipe : {false, true}) {
    const Fd input = from_pipe ? pipe_with(answers) : file_with(answers);
    Capture output;
    EXPECT_EQ(run_program(then_cat, input.get(), output.pipe.write.get()).exit_status, 0);
    EXPECT_GBK_EQ(output.take(), transcript(Taurus) + std::string(after_five_lines))
        << (from_pipe ? "pipe" : "file");
  }
}

// One set of answers as a file or a pipe holds it in each encoding a user may save
// it in: the bytes to give, and what follows the fifth line in them.
struct Encoded {
  const char* name;
  std::string (*encode)(std::string_view utf8);
};

const Encoded encodings[] = {
    {"UTF-8", [](std::string_view text) { return std::string(text); }},
    {"GBK", [](std::string_view text) { return gbk(text); }},
    {"UTF-16 LE", [](std::string_view text) { return utf16(text, false); }},
    {"UTF-16 BE", [](std::string_view text) { return utf16(text, true); }},
};

// An answer reads as the same number whatever encoding holds it, from a file and from
// a pipe: decided by the whole answer, not by where a first reading stops.
TEST(Zodiac, AnswersReadAlikeInEveryEncoding) {
  const struct {
    std::string_view month;
    std::string_view day;
    std::optional<ZodiacSign> sign;
  } cases[] = {
      {"1１", "2５", Sagittarius},
      {"１1", "2５号", Sagittarius},
      {"十１", "二十５", Sagittarius},
      {"1１月", "25", Sagittarius},
      {"十二月", "２５号", Capricorn},
      {"4", "25", Taurus},
      {"十二月份", "廿五日", Capricorn},
      {"13", "1", std::nullopt},
      // Half-width digits mix as full-width ones; a space may stand before a unit.
      {"十2", "2十5", Capricorn},
      {"4", "2十", Taurus},
      {"十二 月", "２５　日", Capricorn},
      {"十２　月份", "二十五 号", Capricorn},
      {"＋１２", "２．５ｅ１", Capricorn},
  };
  for (const auto& c : cases) {
    const std::string answers_utf8 =
        "李雷\r\n" + std::string(c.month) + "\r\n" + std::string(c.day) + "\r\n\r\n\r\n";
    for (const Encoded& encoding : encodings) {
      for (const bool from_pipe : {false, true}) {
        const std::string bytes = encoding.encode(answers_utf8);
        const Fd input = from_pipe ? pipe_with(bytes) : file_with(bytes);
        Capture output;
        EXPECT_EQ(run_program({program}, input.get(), output.pipe.write.get()).exit_status, 0);
        EXPECT_GBK_EQ(output.take(), transcript(c.sign))
            << c.month << " " << c.day << " in " << encoding.name << (from_pipe ? ", piped" : "");
      }
    }
  }
}

// A UTF-16 input is read to the end of its fifth line, its 000A unit: the next reader
// gets the rest as it was, and the output is GBK as ever.
TEST(Zodiac, TheNextReaderOfUtf16GetsWhatFollowsTheFifthLine) {
  const std::vector<std::string> then_cat{"/bin/sh", "-c", "\"$0\"; cat", program};
  for (const bool big_endian : {false, true}) {
    const std::string rest = utf16("more 更多\r\n", big_endian).substr(2);  // Without its mark.
    const std::string bytes = utf16("李雷\r\n十二月\r\n２５号\r\n\r\n\r\n", big_endian) + rest;
    for (const bool from_pipe : {false, true}) {
      const Fd input = from_pipe ? pipe_with(bytes) : file_with(bytes);
      Capture output;
      EXPECT_EQ(run_program(then_cat, input.get(), output.pipe.write.get()).exit_status, 0);
      EXPECT_EQ(output.take(), transcript(Capricorn) + rest)
          << (big_endian ? "big" : "little") << " endian" << (from_pipe ? ", piped" : "");
    }
  }
}

// A UTF-8 byte order mark ahead of any answer, as files joined together leave it.
TEST(Zodiac, AByteOrderMarkAheadOfAnyAnswerIsIgnored) {
  const std::string bom = "\xEF\xBB\xBF";
  const Fd input = file_with(bom + "李雷\n" + bom + "十二月\n" + bom + "25\n\n\n");
  Capture output;
  EXPECT_EQ(run_program({program}, input.get(), output.pipe.write.get()).exit_status, 0);
  EXPECT_GBK_EQ(output.take(), transcript(Capricorn));
}

// The program at a terminal whose locale is `locale`, whatever the test's own.
std::vector<std::string> in_locale(const std::string& locale) {
  return {"/usr/bin/env", "-u", "LC_ALL", "-u", "LC_CTYPE", "LANG=" + locale, program};
}

// Each answer is typed only once its prompt has appeared: a prompt held back in a
// buffer until the next line would stall this dialogue.
TEST(Zodiac, AtATerminalEachPromptIsShownBeforeItsAnswerIsAwaited) {
  const Terminal terminal = make_terminal();
  ChildProcess zodiac(in_locale("C.UTF-8"), terminal.slave.get(), terminal.slave.get());
  for (const auto& [prompt, typed] :
       {std::pair{texts::name_prompt, "someone\n"}, std::pair{texts::month_prompt, "3\n"},
        std::pair{texts::day_prompt, "25\n"}}) {
    EXPECT_EQ(read_until(terminal.master.get(), utf8(prompt.gbk)), utf8(prompt.gbk));
    write_fully(terminal.master.get(), typed);
  }
  const std::string ending =
      utf8(std::string(sign_message(Aries).gbk) + std::string(texts::closing_text.gbk));
  EXPECT_EQ(read_until(terminal.master.get(), ending), ending);
  write_fully(terminal.master.get(), "x\ny\nmore\n");
  EXPECT_EQ(zodiac.wait().exit_status, 0);
  EXPECT_EQ(read_available(terminal.slave.get(), 100), after_five_lines);
}

// The first of LC_ALL, LC_CTYPE and LANG that is set and not empty names the
// terminal's character set: GBK where it says so, UTF-8 anywhere else.
TEST(Zodiac, AtATerminalTheLocaleChoosesTheEncoding) {
  const struct {
    std::vector<std::string> environment;
    bool gbk;
  } cases[] = {
      {{"LANG=zh_CN.GBK"}, true},
      {{"LANG=C.UTF-8"}, false},
      {{}, false},
      {{"LC_ALL=zh_CN.GBK", "LC_CTYPE=C.UTF-8", "LANG=C.UTF-8"}, true},
      {{"LC_ALL=C.UTF-8", "LC_CTYPE=zh_CN.GBK"}, false},
      {{"LC_CTYPE=zh_CN.GB18030", "LANG=C.UTF-8"}, true},
      {{"LC_ALL=", "LC_CTYPE=", "LANG=zh_CN"}, true},
      {{"LANGUAGE=zh_CN.GBK", "LC_ALLX=zh_CN.GBK", "LC_CTYPEX=zh_CN.GBK"}, false},
      {{"LC_ALLX=C.UTF-8", "LANG=zh_CN.GBK"}, true},
  };
  for (const auto& c : cases) {
    std::vector<std::string> command{"/usr/bin/env", "-i"};
    command.insert(command.end(), c.environment.begin(), c.environment.end());
    command.push_back(program);
    const Terminal terminal = make_terminal();
    const Fd input = file_with(answers);
    EXPECT_EQ(run_program(command, input.get(), terminal.slave.get()).exit_status, 0);
    const std::string shown = read_available(terminal.master.get(), 100);
    const std::string expected = c.gbk ? transcript(Taurus) : utf8(transcript(Taurus));
    EXPECT_EQ(shown, expected) << ::testing::PrintToString(c.environment);
  }
}

// Pasted at a shell prompt together with the command: the shell's line editor holds
// the terminal non-canonical while the lines arrive, then makes it canonical again to
// run the program, which finds them all pending at once.
TEST(Zodiac, AnswersPastedAtATerminalAreTakenALineEach) {
  const Terminal terminal = make_terminal();
  set_canonical(terminal.slave.get(), false);
  write_fully(terminal.master.get(), answers);
  wait_until_typed(terminal.slave.get(), answers.size());
  set_canonical(terminal.slave.get(), true);
  ChildProcess zodiac(in_locale("C.UTF-8"), terminal.slave.get(), terminal.slave.get());
  const std::string expected = utf8(transcript(Taurus));
  EXPECT_EQ(read_until(terminal.master.get(), expected, std::chrono::seconds(5)), expected);
  EXPECT_EQ(zodiac.wait(std::chrono::seconds(5)).exit_status, 0);
  EXPECT_EQ(read_available(terminal.slave.get(), 100), after_five_lines);
}

// A stream socket leaves what follows the fifth line; a record socket can only keep
// what the records after the fifth line's hold.
TEST(Zodiac, AnswersFromASocket) {
  const struct {
    int type;
    bool record_per_line;
    std::string_view left;
  } cases[] = {
      {SOCK_STREAM, false, after_five_lines},
      {SOCK_SEQPACKET, true, after_five_lines},
      {SOCK_DGRAM, true, after_five_lines},
      {SOCK_SEQPACKET, false, ""},
      {SOCK_DGRAM, false, ""},
  };
  for (const auto& c : cases) {
    SocketPair sockets = make_socket_pair(c.type);
    std::vector<std::string_view> records{answers};
    if (c.record_per_line) {
      records.clear();
      for (std::string_view rest = answers; !rest.empty();) {
        const std::size_t end = rest.find('\n') + 1;
        records.push_back(rest.substr(0, end));
        rest.remove_prefix(end);
      }
    }
    for (const std::string_view record : records) write_fully(sockets.theirs.get(), record);
    if (c.type == SOCK_STREAM) ::shutdown(sockets.theirs.get(), SHUT_WR);
    Capture output;
    const Outcome outcome = run_program({program}, sockets.ours.get(), output.pipe.write.get(),
                                        shared_stderr, std::chrono::seconds(10));
    EXPECT_EQ(outcome.exit_status, 0) << "type " << c.type << ", " << records.size() << " records";
    EXPECT_EQ(output.take(), transcript(Taurus)) << "type " << c.type << ", " << records.size();
    EXPECT_EQ(read_available(sockets.ours.get()), c.left)
        << "type " << c.type << ", " << records.size();
  }
}

// Digits alone spell their number however many there are: here month 3, day 25.
TEST(Zodiac, ALineOfDigitsOfAnyLengthIsItsNumber) {
  const std::string input = "someone\n" + std::string(1030, '0') + "3\n25\nx\ny\n";
  for (const bool from_pipe : {false, true}) {
    const Fd fd = from_pipe ? pipe_with(input) : file_with(input);
    Capture output;
    EXPECT_EQ(run_program({program}, fd.get(), output.pipe.write.get()).exit_status, 0);
    EXPECT_EQ(output.take(), transcript(Aries)) << (from_pipe ? "pipe" : "file");
  }
}

// --help and --version answer and end, reading nothing; the first of them counts.
// They write in the locale's character set wherever the output goes, here a pipe:
// GBK where the locale names GBK, UTF-8 anywhere else.
TEST(Zodiac, AnswersHelpAndVersionWithoutReadingAnything) {
  const std::string help(usage::help_text.gbk);
  const std::string version = std::string("zodiac ") + ZODIAC_VERSION + "\n" + ZODIAC_COPYRIGHT +
                              "\nLicense: MIT <https://opensource.org/licenses/MIT>.\n"
                              "This is free software: you are free to change and redistribute "
                              "it.\nThere is NO WARRANTY, to the extent permitted by law.\n";
  const struct {
    std::vector<std::string> arguments;
    std::string output;
  } cases[] = {
      {{"--help"}, help},
      {{"--version"}, version},
      {{"--version", "--help"}, version},
      {{"other", "--help"}, help},
  };
  for (const auto& c : cases) {
    for (const std::string locale : {"zh_CN.GBK", "C.UTF-8", ""}) {
      std::vector<std::string> command{"/usr/bin/env", "-i", "LANG=" + locale, program};
      command.insert(command.end(), c.arguments.begin(), c.arguments.end());
      const Fd input = pipe_with(answers);
      Capture output;
      EXPECT_EQ(run_program(command, input.get(), output.pipe.write.get()).exit_status, 0);
      const std::string expected = locale == "zh_CN.GBK" ? c.output : utf8(c.output);
      EXPECT_EQ(output.take(), expected) << c.arguments.front() << " in '" << locale << "'";
      EXPECT_EQ(read_available(input.get()), answers) << c.arguments.front();
    }
  }
}

// Where their output cannot be written, --help and --version end with status 1 and
// say so on standard error, as GNU tools do; the dialogue's status stays 0.
TEST(Zodiac, HelpAndVersionFailWhereTheirOutputCannotBeWritten) {
  const Fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  for (const std::string argument : {"--help", "--version"}) {
    const Fd input = pipe_with(answers);
    Capture error;
    const Outcome outcome =
        run_program({program, argument}, input.get(), full.get(), error.pipe.write.get());
    EXPECT_EQ(outcome.exit_status, 1) << argument;
    EXPECT_EQ(error.take(), "zodiac: write error: No space left on device\n") << argument;
  }
}

TEST(Zodiac, AnyOtherArgumentIsIgnored) {
  for (const std::string argument :
       {"-h", "--helpful", "-V", "help", "", "--versionx", "--helpx"}) {
    const Fd input = pipe_with(answers);
    Capture output;
    EXPECT_EQ(run_program({program, argument}, input.get(), output.pipe.write.get()).exit_status,
              0);
    EXPECT_GBK_EQ(output.take(), transcript(Taurus)) << argument;
  }
}

// While nothing has been typed or piped yet, the program sleeps: on a non-blocking
// pipe, which says EAGAIN, and on a terminal in non-canonical mode with VMIN 0, whose
// read returns nothing at once, it waits for input in poll rather than asking again.
// Two seconds of waiting cost next to no processor time beyond what the same run
// costs with its answers there from the start (a sanitized build's start is costly).
TEST(Zodiac, WaitsForInputWithoutSpendingTheProcessor) {
  const auto cpu_seconds_of_run = [](bool non_blocking_pipe, std::chrono::seconds wait) {
    Pipe pipe = make_pipe();
    const Terminal terminal = make_terminal();
    set_canonical(terminal.slave.get(), false, 0);
    EXPECT_EQ(::fcntl(pipe.read.get(), F_SETFL, O_NONBLOCK), 0);
    const int read = non_blocking_pipe ? pipe.read.get() : terminal.slave.get();
    const int write = non_blocking_pipe ? pipe.write.get() : terminal.master.get();
    if (wait.count() == 0) write_fully(write, answers);
    Capture output;
    ChildProcess zodiac({program}, read, output.pipe.write.get());
    std::this_thread::sleep_for(wait);
    if (wait.count() != 0) write_fully(write, answers);
    const Outcome outcome = zodiac.wait();
    EXPECT_FALSE(outcome.timed_out);
    EXPECT_GBK_EQ(output.take(), transcript(Taurus));
    return outcome.cpu_seconds;
  };
  for (const bool non_blocking_pipe : {true, false}) {
    const char* what = non_blocking_pipe ? "empty non-blocking pipe" : "terminal with VMIN 0";
    const double at_once = cpu_seconds_of_run(non_blocking_pipe, std::chrono::seconds(0));
    const double after_waiting = cpu_seconds_of_run(non_blocking_pipe, std::chrono::seconds(2));
    EXPECT_LT(after_waiting - at_once, 0.3) << what;
  }
}

// What the program's ELF file says of its PT_GNU_RELRO range, and the address of the
// segment that holds the file's start, where the load bias shows.
struct RelroOfFile {
  std::uintptr_t address = 0;
  std::uintptr_t size = 0;  // 0 where it has none.
  std::uintptr_t first_segment = 0;
};
RelroOfFile relro_of(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  ElfW(Ehdr) header{};
  file.read(reinterpret_cast<char*>(&header), sizeof header);
  file.seekg(static_cast<std::streamoff>(header.e_phoff));
  RelroOfFile found;
  for (unsigned at = 0; at < header.e_phnum && file; ++at) {
    ElfW(Phdr) segment{};
    file.read(reinterpret_cast<char*>(&segment), sizeof segment);
    if (segment.p_type == PT_LOAD && segment.p_offset == 0) found.first_segment = segment.p_vaddr;
    if (segment.p_type == PT_GNU_RELRO) {
      found.address = segment.p_vaddr;
      found.size = segment.p_memsz;
    }
  }
  return found;
}

// A loader, or the program itself where nothing loads it (a static-pie over musl),
// makes the whole pages of what relocation wrote (PT_GNU_RELRO: the constructor
// tables, the GOT, the pointers in constant data) read-only before main. Seen from
// outside while the program waits for its first answer: no byte of those pages is
// writable in its /proc/<pid>/maps.
TEST(Zodiac, WhatRelocationWroteIsReadOnlyOnceItRuns) {
#ifdef ZODIAC_TESTS_EMULATED
  GTEST_SKIP() << "the maps of a program run under qemu-user are qemu's own";
#endif
  const RelroOfFile file = relro_of(program);
  ASSERT_NE(file.size, 0U) << program << " has no PT_GNU_RELRO segment";
  const Pipe input = make_pipe();
  Capture output;
  ChildProcess zodiac({program}, input.read.get(), output.pipe.write.get());
  char prompt = 0;  // Its first prompt, written once it waits for the answer.
  ASSERT_EQ(::read(output.pipe.read.get(), &prompt, 1), 1);

  std::ifstream maps("/proc/" + std::to_string(zodiac.pid()) + "/maps");
  const std::string path = std::filesystem::canonical(program).string();
  struct Mapping {
    std::uintptr_t start, end;
    bool writable;
  };
  std::vector<Mapping> mappings;
  std::optional<std::uintptr_t> bias;
  for (std::string line; std::getline(maps, line);) {
    std::istringstream fields(line);
    std::uintptr_t start = 0;
    std::uintptr_t end = 0;
    std::uintptr_t offset = 0;
    char dash = 0;
    std::string permissions;
    std::string device;
    std::string inode;
    std::string name;
    fields >> std::hex >> start >> dash >> end >> permissions >> offset >> device >> inode;
    std::getline(fields >> std::ws, name);  // The rest of the line, spaces and all.
    mappings.push_back({start, end, permissions.size() > 1 && permissions[1] == 'w'});
    if (name == path && offset == 0 && !bias) bias = start - file.first_segment;
  }
  ASSERT_TRUE(bias) << "no mapping of " << path << " at offset 0";
  const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
  const std::uintptr_t first = (*bias + file.address) & ~(page - 1);
  const std::uintptr_t last = (*bias + file.address + file.size) & ~(page - 1);
  // The linker ends the segment on a page boundary, so that it has a whole page.
  ASSERT_LT(first, last);
  std::uintptr_t mapped = 0;
  for (const Mapping& mapping : mappings) {
    const std::uintptr_t from = std::max(mapping.start, first);
    const std::uintptr_t to = std::min(mapping.end, last);
    if (from >= to) continue;
    mapped += to - from;
    EXPECT_FALSE(mapping.writable)
        << std::hex << "writable: " << from << "-" << to << " of " << first << "-" << last;
  }
  EXPECT_EQ(mapped, last - first);
}

// Whichever of standard input, output and error are closed, a run ends with the
// descriptors it started with: those it opens to look ahead in a pipe take none of
// the standard numbers, and are closed again.
TEST(Zodiac, EndsWithTheDescriptorsItStartedWith) {
#ifdef ZODIAC_TESTS_EMULATED
  GTEST_SKIP() << "ptrace traces the emulator that runs the program under qemu-user, "
                  "whose descriptors are its own";
#endif
  for (int closed = 0; closed < 8; ++closed) {
    const Fd input = pipe_with(answers);
    const Fd output(::open("/dev/null", O_WRONLY | O_CLOEXEC));
    const DescriptorsOfRun run = descriptors_of_run({program}, (closed & 1) != 0 ? -1 : input.get(),
                                                    (closed & 2) != 0 ? -1 : output.get(),
                                                    (closed & 4) != 0 ? -1 : output.get());
    const std::string which = "closed: " + std::string((closed & 1) != 0 ? "0 " : "") +
                              ((closed & 2) != 0 ? "1 " : "") + ((closed & 4) != 0 ? "2" : "");
    EXPECT_EQ(run.exit_status, 0) << which;
    EXPECT_EQ(run.at_exit, run.at_start) << which;
    for (const int standard : {0, 1, 2}) {
      EXPECT_EQ(run.at_start.contains(standard), (closed & (1 << standard)) == 0) << which;
    }
  }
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
    EXPECT_GBK_EQ(output.take(), transcript(c.sign)) << c.input;
  }
}

TEST(Zodiac, UnreadableInputIsTheEndOfInput) {
  const Fd null_device(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  const Fd directory(::open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  for (const int input : {-1, null_device.get(), directory.get()}) {
    Capture output;
    EXPECT_EQ(run_program({program}, input, output.pipe.write.get()).exit_status, 0);
    EXPECT_GBK_EQ(output.take(), transcript(std::nullopt)) << "input fd " << input;
  }
}

// Output that shares a non-blocking pipe, nearly full, whose reader drains it only
// later: each text waits for room, and the whole dialogue arrives.
TEST(Zodiac, WaitsForRoomInANonBlockingOutputPipe) {
  Pipe output = make_pipe();
  ASSERT_EQ(::fcntl(output.write.get(), F_SETFL, O_NONBLOCK), 0);
  const std::string filler((64 << 10) - 100, '.');
  write_fully(output.write.get(), filler);
  std::string drained;
  std::thread reader([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    drained = read_available(output.read.get(), 2000);
  });
  const Fd input = file_with(answers);
  EXPECT_EQ(run_program({program}, input.get(), output.write.get()).exit_status, 0);
  output.write.reset();
  reader.join();
  ASSERT_GE(drained.size(), filler.size());
  EXPECT_GBK_EQ(std::string_view(drained).substr(filler.size()), transcript(Taurus));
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

// Giant answer lines: consumed whole without memory growing, their end found exactly.
class GiantLine : public ::testing::Test {
 protected:
  static constexpr std::string_view rest_of_five_lines = "\n4\n25\nx\ny\n";

  void SetUp() override {
    const Fd input = file_with(answers);
    usual_peak_kib_ = run_program({program}, input.get(), -1).peak_memory_kib;
  }

  // Runs the program on `input` and checks what it wrote and how much memory it took.
  void expect_usual_run(int input) const {
    Capture output;
    const Outcome outcome = run_program({program}, input, output.pipe.write.get(), shared_stderr,
                                        std::chrono::minutes(2));
    EXPECT_EQ(outcome.exit_status, 0);
    EXPECT_GBK_EQ(output.take(), transcript(Taurus));
    EXPECT_LE(outcome.peak_memory_kib, usual_peak_kib_ + 1024);
  }

 private:
  long usual_peak_kib_ = 0;
};

// The program keeps no count of a line's length and seeks back at most 64 KiB, so a
// line of some MiB shows what a longer one would: that it is read through to its end
// without memory growing, and that the file is left just past the fifth line. The
// line lies in a sparse file across 2^32, where the descriptor starts reading, so
// that file offsets cut to 32 bits would show too.
TEST_F(GiantLine, InAFile) {
  const long long start = (1LL << 32) - (8 << 20);
  const long long giant = 16 << 20;
  Fd input = file_with("");
  ASSERT_EQ(::ftruncate(input.get(), start + giant), 0);
  ASSERT_EQ(::lseek(input.get(), start + giant, SEEK_SET), start + giant);
  write_fully(input.get(), std::string(rest_of_five_lines) + std::string(after_five_lines));
  ASSERT_EQ(::lseek(input.get(), start, SEEK_SET), start);
  expect_usual_run(input.get());
  EXPECT_EQ(offset_of(input.get()),
            start + giant + static_cast<long long>(rest_of_five_lines.size()));
}

// Within the line, the program asks for the pipe to hold 1 MiB, which its writer
// then finds.
TEST_F(GiantLine, InAPipe) {
  Pipe pipe = make_pipe();
  std::thread writer([&] {
    const std::string chunk(1 << 20, 'x');
    for (int i = 0; i < 1024; ++i) write_fully(pipe.write.get(), chunk);
    write_fully(pipe.write.get(), std::string(rest_of_five_lines) + std::string(after_five_lines));
    pipe.write.reset();
  });
  expect_usual_run(pipe.read.get());
  // Draining to the end also frees the writer, should the program have stopped early.
  const std::string left = read_available(pipe.read.get(), 10'000);
  writer.join();
  EXPECT_EQ(left.size(), after_five_lines.size());
  EXPECT_TRUE(left == after_five_lines);
  EXPECT_EQ(::fcntl(pipe.read.get(), F_GETPIPE_SZ), 1 << 20);
}

// A UTF-16 line of 16 MiB, in either byte order, from a file and from a pipe: read
// through to its 000A unit, the next reader starting just past the fifth. Its units
// hold 0A 00 and 00 0A at odd offsets (U+0A41 U+4E00 U+4100 U+0A41), which end no line.
// It is written a piece at a time: the program's peak memory counts what the test
// holds as it starts it. The pipe holds 128 KiB, filled before the run, so that the
// program's look-ahead is full within the line, and the pipe grown, however the
// writer keeps up.
TEST_F(GiantLine, InUtf16) {
  constexpr int pieces = 4096;
  constexpr int pieces_ahead = 31;
  for (const bool big_endian : {false, true}) {
    const std::string mark = utf16("", big_endian);
    const std::string decoys = utf16("\u0A41\u4E00\u4100\u0A41", big_endian).substr(2);
    std::string piece;
    while (piece.size() < (4 << 10)) piece += decoys;
    const std::string rest = utf16(std::string(rest_of_five_lines), big_endian).substr(2);
    const std::string after = utf16(std::string(after_five_lines), big_endian).substr(2);
    const auto write_input = [&](int fd, int from, int to) {
      if (from == 0) write_fully(fd, mark);
      for (int i = from; i < to; ++i) write_fully(fd, piece);
      if (to == pieces) write_fully(fd, rest + after);
    };
    for (const bool from_pipe : {false, true}) {
      SCOPED_TRACE(std::string(big_endian ? "big" : "little") + " endian" +
                   (from_pipe ? ", piped" : ""));
      if (!from_pipe) {
        const Fd input = file_with("");
        write_input(input.get(), 0, pieces);
        ASSERT_EQ(::lseek(input.get(), 0, SEEK_SET), 0);
        expect_usual_run(input.get());
        EXPECT_EQ(offset_of(input.get()),
                  static_cast<long>(mark.size() + pieces * piece.size() + rest.size()));
        continue;
      }
      Pipe pipe = make_pipe();
      ASSERT_EQ(::fcntl(pipe.write.get(), F_SETPIPE_SZ, 128 << 10), 128 << 10);
      write_input(pipe.write.get(), 0, pieces_ahead);
      std::thread writer([&] {
        write_input(pipe.write.get(), pieces_ahead, pieces);
        pipe.write.reset();
      });
      expect_usual_run(pipe.read.get());
      const std::string left = read_available(pipe.read.get(), 10'000);
      writer.join();
      EXPECT_TRUE(left == after);
      EXPECT_EQ(::fcntl(pipe.read.get(), F_GETPIPE_SZ), 1 << 20);
    }
  }
}

}  // namespace
}  // namespace zodiac
