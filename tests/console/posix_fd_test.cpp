#include "console/posix_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/line_reader.h"
#include "support/gbk.h"
#include "support/posix_fds.h"
#include "support/posix_harness.h"
#include "support/source_contract.h"

namespace zodiac::posix {
namespace {

using namespace zodiac::test_support;

// A descriptor read as the console reads standard input, closing what that opens
// once read, as the console does when it finishes.
class ClosingFdSource : public FdSource {
 public:
  explicit ClosingFdSource(int fd) : FdSource(FdInput(fd)) {}
  ~ClosingFdSource() { io().close_look_ahead(); }
  ClosingFdSource(const ClosingFdSource&) = delete;
  ClosingFdSource& operator=(const ClosingFdSource&) = delete;
};

// The next line of `source`, read as the start of an input.
std::optional<std::string> next_line(FdSource& source) {
  std::optional<ConsoleLine> line = LineReader(source).read_line();
  if (!line) return std::nullopt;
  return std::string(line->text());
}

// The lines that `source` gives until the end, then "|" and what is left in `fd`.
std::string lines_then_rest(FdSource& source, int fd, int lines) {
  const std::string seen = lines_of(source, lines);  // Before the rest is read.
  return seen + read_available(fd, 50);
}

// One kind of input, holding `content` and ended where the kind can end: `with_input`
// makes it, hands the descriptor to read to `read`, and gives what that gave.
struct InputKindCase {
  const char* name;
  InputKind kind;
  // The longest line the kind is given whole: a terminal's line editor keeps 4095
  // bytes of a line, a record socket's records are taken whole up to 64 KiB; the
  // others have no limit, and get several times what one look ahead shows.
  std::size_t long_line;
  std::function<std::string(std::string_view content, const std::function<std::string(int)>& read)>
      with_input;
};

// Writes `content` to `fd` from a thread of its own, as a writer at the other end
// would, while the test reads; then ends it with `end`.
std::string fed_by_writer(int fd, std::string_view content, const std::function<void()>& end,
                          int read_fd, const std::function<std::string(int)>& read) {
  std::thread writer([&] {
    write_fully(fd, content);
    end();
  });
  std::string seen = read(read_fd);
  writer.join();
  return seen;
}

std::string from_terminal(bool canonical, std::string_view content,
                          const std::function<std::string(int)>& read) {
  Terminal terminal = make_terminal();
  set_canonical(terminal.slave.get(), canonical);
  return fed_by_writer(
      terminal.master.get(), content, [] {}, terminal.slave.get(), read);
}

const InputKindCase input_kinds[] = {
    {"file", InputKind::Seekable, 200'000,
     [](std::string_view content, const auto& read) {
       const Fd file = file_with(content);
       return read(file.get());
     }},
    {"pipe", InputKind::Pipe, (300 << 10) + 7,
     [](std::string_view content, const auto& read) {
       Pipe pipe = make_pipe();
       return fed_by_writer(
           pipe.write.get(), content, [&] { pipe.write.reset(); }, pipe.read.get(), read);
     }},
    {"stream socket", InputKind::StreamSocket, 1 << 20,
     [](std::string_view content, const auto& read) {
       SocketPair sockets = make_socket_pair(SOCK_STREAM);
       return fed_by_writer(
           sockets.theirs.get(), content, [&] { ::shutdown(sockets.theirs.get(), SHUT_WR); },
           sockets.ours.get(), read);
     }},
    {"record socket, a record a line", InputKind::RecordSocket, 60 << 10,
     [](std::string_view content, const auto& read) {
       SocketPair sockets = make_socket_pair(SOCK_SEQPACKET);
       std::thread writer([&] {
         for (std::string_view rest = content; !rest.empty();) {
           const std::size_t end = rest.find('\n') + 1;
           write_fully(sockets.theirs.get(), rest.substr(0, end));
           rest.remove_prefix(end);
         }
         sockets.theirs.reset();
       });
       std::string seen = read(sockets.ours.get());
       writer.join();
       return seen;
     }},
    {"terminal, canonical", InputKind::Terminal, 4000,
     [](std::string_view content, const auto& read) { return from_terminal(true, content, read); }},
    {"terminal, not canonical", InputKind::Terminal, 4000,
     [](std::string_view content, const auto& read) {
       return from_terminal(false, content, read);
     }},
    {"pty master", InputKind::Terminal, 4000,
     [](std::string_view content, const auto& read) {
       const Terminal terminal = make_terminal();
       return fed_by_writer(
           terminal.slave.get(), content, [] {}, terminal.master.get(), read);
     }},
};

class EveryInputKind : public ::testing::TestWithParam<InputKindCase> {
 protected:
  // Reads `lines` lines of `content` from an input of this kind, in a child of its
  // own, then what the next reader finds: "line,line,|rest", and the kind it saw.
  std::string read_lines(std::string_view content, int lines) const {
    return in_child([&] {
      return GetParam().with_input(content, [&](int fd) {
        ClosingFdSource source(fd);
        std::string seen = lines_then_rest(source, fd, lines);
        if (source.kind() != GetParam().kind) seen += " (another kind)";
        return seen;
      });
    });
  }
};

void PrintTo(const InputKindCase& c, std::ostream* out) { *out << c.name; }

TEST_P(EveryInputKind, KeepsTheContractOfEveryInput) {
  for (const SourceContractCase& c : source_contract(GetParam().long_line)) {
    EXPECT_EQ(read_lines(c.content, c.lines), c.expected) << c.what;
  }
}

std::string kind_name(const ::testing::TestParamInfo<InputKindCase>& kind) {
  std::string name = kind.param.name;
  for (char& c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(FdSource, EveryInputKind, ::testing::ValuesIn(input_kinds), kind_name);

TEST(FdSource, EndOfInputAtATerminalIsFinal) {
  const Terminal terminal = make_terminal();
  termios mode{};
  ASSERT_EQ(::tcgetattr(terminal.slave.get(), &mode), 0);
  const char end_of_file = static_cast<char>(mode.c_cc[VEOF]);
  write_fully(terminal.master.get(), std::string(1, end_of_file) + "typed later\n");
  EXPECT_EQ(in_child([&] {
              ClosingFdSource source(terminal.slave.get());
              return lines_then_rest(source, terminal.slave.get(), 2);
            }),
            "<end>,<end>,|typed later\n");
}

TEST(FdSource, ALastLineWithoutLineEndCounts) {
  const Fd pipe = pipe_with("last");
  ClosingFdSource source(pipe.get());
  EXPECT_EQ(next_line(source), "last");
  EXPECT_EQ(next_line(source), std::nullopt);
}

TEST(FdSource, UnreadableInputIsTheEndOfInput) {
  const Fd null_device(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  const Fd directory(::open("/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  Fd closed(::dup(0));
  const int closed_number = closed.get();
  closed.reset();
  for (const int fd : {null_device.get(), directory.get(), closed_number}) {
    ClosingFdSource source(fd);
    EXPECT_EQ(next_line(source), std::nullopt) << "fd " << fd;
    EXPECT_EQ(next_line(source), std::nullopt) << "fd " << fd;
  }
}

TEST(FdSource, FindsLineEndsInAPipeFedByteByByte) {
  Pipe pipe = make_pipe();
  std::thread writer([&] {
    for (const char byte : std::string_view("one\ntwo\nthree\n")) {
      write_fully(pipe.write.get(), std::string_view(&byte, 1));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  ClosingFdSource source(pipe.read.get());
  EXPECT_EQ(next_line(source), "one");
  EXPECT_EQ(next_line(source), "two");
  writer.join();
  pipe.write.reset();
  EXPECT_EQ(read_available(pipe.read.get()), "three\n");
}

// A line that comes late is waited for: where the pipe is non-blocking, and where
// signals keep cutting the wait short.
TEST(FdSource, WaitsForALateLineInAPipe) {
  const struct {
    const char* what;
    bool non_blocking;
    bool interrupted;
  } cases[] = {
      {"non-blocking", true, false},
      {"interrupted", false, true},
  };
  for (const auto& c : cases) {
    Pipe pipe = make_pipe();
    if (c.non_blocking) {
      ASSERT_EQ(::fcntl(pipe.read.get(), F_SETFL, O_NONBLOCK), 0);
    }
    std::optional<SignalStorm> storm;
    if (c.interrupted) storm.emplace();
    std::thread writer([&] {
      SignalStorm::spare_this_thread();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      write_fully(pipe.write.get(), "late\n");
    });
    ClosingFdSource source(pipe.read.get());
    EXPECT_EQ(next_line(source), "late") << c.what;
    writer.join();
  }
}

// Where the pipe cannot be looked into, it is read a byte at a time: still exactly a
// line, and the input goes on. The first line has an odd length, so that reading
// two bytes at a time would take one too many.
TEST(FdSource, APipeThatCannotBeLookedIntoIsReadAByteAtATime) {
  const struct {
    const char* what;
    std::function<bool()> hinder;
    bool filtered;  // By seccomp.
  } cases[] = {
      {"tee refused", [] { return refuse_system_call(SYS_tee, EINVAL); }, true},
      {"tee out of memory", [] { return refuse_system_call(SYS_tee, ENOMEM); }, true},
      {"splice refused", [] { return refuse_system_call(SYS_splice, EINVAL); }, true},
      {"the look-ahead pipe cannot be read",
       [] { return refuse_system_call(SYS_read, EIO, next_descriptor()); }, true},
      {"no descriptor left for the look-ahead pipe",
       [] {
         const rlimit none_left{3, 3};
         return ::setrlimit(RLIMIT_NOFILE, &none_left) == 0;
       },
       false},
  };
  const std::optional<std::string> unfiltered = seccomp_unavailable();
  for (const auto& c : cases) {
    if (c.filtered && unfiltered) continue;
    const std::string seen = in_child([&] {
      // Made before any hindrance, and kept below the lowered limit.
      Fd pipe = pipe_with("to\nbe\nrest\n");
      if (::dup2(pipe.get(), 0) < 0 || !c.hinder()) return std::string("<not hindered>");
      ClosingFdSource source(0);
      return lines_then_rest(source, 0, 2);
    });
    EXPECT_EQ(seen, "to,be,|rest\n") << c.what;
  }
  if (unfiltered) GTEST_SKIP() << "the refused system calls: refusing them " << *unfiltered;
}

// Were the look-ahead pipe to take a free standard descriptor, the dialogue's own
// writes would go into it.
TEST(FdSource, LeavesClosedStandardDescriptorsClosed) {
  const std::string seen = in_child([] {
    Fd pipe = pipe_with("to\nrest\n");
    const int input = ::fcntl(pipe.get(), F_DUPFD_CLOEXEC, 10);
    for (const int standard : {0, 1, 2}) ::close(standard);
    ClosingFdSource source(input);
    std::string result = lines_then_rest(source, input, 1);
    for (const int standard : {0, 1, 2}) {
      if (::fcntl(standard, F_GETFD) != -1) result += " fd " + std::to_string(standard) + " open";
    }
    if (source.kind() != InputKind::Pipe) result += " not looked into";
    return result;
  });
  EXPECT_EQ(seen, "to,|rest\n");
}

// Lines typed ahead while the terminal was non-canonical (a paste at a shell prompt)
// are all pending together once it is canonical again.
TEST(FdSource, TakesOneLineOfLinesPastedAtATerminal) {
  const Terminal terminal = make_terminal();
  set_canonical(terminal.slave.get(), false);
  write_fully(terminal.master.get(), "to\nbe\nrest\n");
  wait_until_typed(terminal.slave.get(), 11);
  set_canonical(terminal.slave.get(), true);
  EXPECT_EQ(in_child([&] {
              ClosingFdSource source(terminal.slave.get());
              return lines_then_rest(source, terminal.slave.get(), 2);
            }),
            "to,be,|rest\n");
}

// With VMIN 0 a read returns no byte while nothing is typed; that is no end of input.
TEST(FdSource, WaitsAtATerminalThatReturnsNoByteUntilSomethingIsTyped) {
  const Terminal terminal = make_terminal();
  set_canonical(terminal.slave.get(), false, 0);
  EXPECT_EQ(in_child([&] {
              std::thread typist([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                write_fully(terminal.master.get(), "late\n");
              });
              ClosingFdSource source(terminal.slave.get());
              std::string seen = lines_then_rest(source, terminal.slave.get(), 1);
              typist.join();
              return seen;
            }),
            "late,|");
}

// The terminal's settings are its user's: reading a line changes none of them. An
// erase takes back what the driver's IUTF8 says, a whole UTF-8 character or a byte,
// and the line holds what it left.
TEST(FdSource, ReadsATerminalAsItsSettingsAreAndLeavesThemSo) {
  const struct {
    bool iutf8;
    std::string line;
  } cases[] = {
      {true, "十"},
      {false, "十\xE4\xBA"},
  };
  for (const auto& c : cases) {
    const Terminal terminal = make_terminal();
    termios before{};
    ASSERT_EQ(::tcgetattr(terminal.slave.get(), &before), 0);
    before.c_iflag = c.iutf8 ? (before.c_iflag | IUTF8) : (before.c_iflag & ~tcflag_t{IUTF8});
    ASSERT_EQ(::tcsetattr(terminal.slave.get(), TCSANOW, &before), 0);
    ASSERT_EQ(::tcgetattr(terminal.slave.get(), &before), 0);
    write_fully(terminal.master.get(), "十二\x7f\n");
    const std::string seen = in_child([&] {
      ClosingFdSource source(terminal.slave.get());
      return next_line(source).value_or("<end>");
    });
    EXPECT_EQ(seen, c.line) << "IUTF8 " << c.iutf8;
    termios after{};
    ASSERT_EQ(::tcgetattr(terminal.slave.get(), &after), 0);
    EXPECT_TRUE(same_terminal_settings(before, after)) << "IUTF8 " << c.iutf8;
  }
}

TEST(FdSource, AHungUpTerminalIsTheEndOfInput) {
  for (const int min_bytes : {0, 1}) {
    const std::string seen = in_child([&] {
      Terminal terminal = make_terminal();
      set_canonical(terminal.slave.get(), false, static_cast<unsigned char>(min_bytes));
      terminal.master.reset();
      ClosingFdSource source(terminal.slave.get());
      return lines_then_rest(source, terminal.slave.get(), 2);
    });
    EXPECT_EQ(seen, "<end>,<end>,|") << "VMIN " << min_bytes;
  }
}

// A record cannot be taken in part: what follows a line end in it is kept for the
// next lines, whether the lines come in one record or one record each.
TEST(FdSource, KeepsTheRestOfARecordForTheNextLines) {
  for (const int type : {SOCK_SEQPACKET, SOCK_DGRAM}) {
    for (const bool record_per_line : {false, true}) {
      SocketPair sockets = make_socket_pair(type);
      const std::vector<std::string> records =
          record_per_line ? std::vector<std::string>{"to\n", "be\n", "or\n", "rest\n"}
                          : std::vector<std::string>{"to\nbe\nor\n", "rest\n"};
      for (const std::string& record : records) write_fully(sockets.theirs.get(), record);
      EXPECT_EQ(in_child([&] {
                  ClosingFdSource source(sockets.ours.get());
                  return lines_then_rest(source, sockets.ours.get(), 3);
                }),
                "to,be,or,|rest\n")
          << "type " << type << (record_per_line ? ", a record a line" : ", one record");
    }
  }
}

TEST(FdSource, TheEndOfARecordSocketIsTheEndOfInput) {
  for (const int type : {SOCK_SEQPACKET, SOCK_DGRAM}) {
    SocketPair sockets = make_socket_pair(type);
    write_fully(sockets.theirs.get(), "to\nlast");
    if (type == SOCK_SEQPACKET) {
      sockets.theirs.reset();
    } else {
      ASSERT_EQ(::send(sockets.theirs.get(), "", 0, 0), 0);  // A datagram socket has no end.
    }
    EXPECT_EQ(in_child([&] {
                ClosingFdSource source(sockets.ours.get());
                return lines_then_rest(source, sockets.ours.get(), 3);
              }),
              "to,last,<end>,|")
        << type;
  }
}

// Whatever the input, a non-blocking descriptor is waited on with poll, which the
// signals keep interrupting.
TEST(FdSource, WaitsForNonBlockingInputThroughInterruptions) {
  Pipe pipe = make_pipe();
  SocketPair stream = make_socket_pair(SOCK_STREAM);
  const Terminal terminal = make_terminal();
  const struct {
    const char* what;
    int read;
    int write;
  } cases[] = {
      {"pipe", pipe.read.get(), pipe.write.get()},
      {"stream socket", stream.ours.get(), stream.theirs.get()},
      {"terminal", terminal.slave.get(), terminal.master.get()},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(::fcntl(c.read, F_SETFL, O_NONBLOCK), 0);
    const SignalStorm storm;
    std::thread writer([&] {
      SignalStorm::spare_this_thread();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      write_fully(c.write, "late\n");
    });
    ClosingFdSource source(c.read);
    EXPECT_EQ(next_line(source), "late") << c.what;
    writer.join();
  }
}

// Writes that signals cut short, and partial writes to a non-blocking pipe that a
// slow reader keeps full: every byte arrives, in order.
TEST(WriteAll, GetsEverythingThroughWritesCutShort) {
  const struct {
    const char* what;
    bool non_blocking;
    bool interrupted;
  } cases[] = {
      {"interrupted", false, true},
      {"non-blocking", true, false},
  };
  std::string bytes;
  for (int i = 0; i < 1 << 20; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
  for (const auto& c : cases) {
    Pipe pipe = make_pipe();
    if (c.non_blocking) {
      ASSERT_EQ(::fcntl(pipe.write.get(), F_SETFL, O_NONBLOCK), 0);
    }
    std::optional<SignalStorm> storm;
    if (c.interrupted) storm.emplace();
    std::string received;
    std::thread reader([&] {
      SignalStorm::spare_this_thread();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      received = read_available(pipe.read.get(), 2000);
    });
    EXPECT_TRUE(write_all(pipe.write.get(), bytes)) << c.what;
    pipe.write.reset();
    reader.join();
    EXPECT_EQ(received.size(), bytes.size()) << c.what;
    EXPECT_TRUE(received == bytes) << c.what;
  }
}

TEST(WriteAll, GivesUpQuietlyWhereNothingCanBeWritten) {
  ::signal(SIGPIPE, SIG_IGN);
  const Fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  Pipe broken = make_pipe();
  broken.read.reset();
  Fd closed(::dup(1));
  const int closed_number = closed.get();
  closed.reset();
  for (const int fd : {full.get(), broken.write.get(), closed_number}) {
    EXPECT_FALSE(write_all(fd, "text")) << "fd " << fd;
  }
}

}  // namespace
}  // namespace zodiac::posix
