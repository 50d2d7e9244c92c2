#include "console/posix_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/line_reader.h"
#include "support/posix_fds.h"

namespace zodiac::posix {
namespace {

using namespace zodiac::test_support;

// While it lives, interrupts the process every millisecond with a signal whose
// handler does not restart system calls, so a blocked read or write fails with EINTR.
class SignalStorm {
 public:
  SignalStorm() {
    struct sigaction interrupt {};
    interrupt.sa_handler = [](int) {};
    ::sigaction(SIGALRM, &interrupt, &previous_);
    const itimerval every_millisecond{{0, 1000}, {0, 1000}};
    ::setitimer(ITIMER_REAL, &every_millisecond, nullptr);
  }
  ~SignalStorm() {
    const itimerval stop{};
    ::setitimer(ITIMER_REAL, &stop, nullptr);
    ::sigaction(SIGALRM, &previous_, nullptr);
  }
  SignalStorm(const SignalStorm&) = delete;
  SignalStorm& operator=(const SignalStorm&) = delete;

  // Keeps the signals off a helper thread, so that they reach the thread under test.
  static void spare_this_thread() {
    sigset_t alarm;
    sigemptyset(&alarm);
    sigaddset(&alarm, SIGALRM);
    ::pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
  }

 private:
  struct sigaction previous_ {};
};

// A source that closes what it opens, which the console itself leaves to the exit.
class ClosingFdSource : public FdSource {
 public:
  using FdSource::FdSource;
  ~ClosingFdSource() { close_look_ahead(); }
  ClosingFdSource(const ClosingFdSource&) = delete;
  ClosingFdSource& operator=(const ClosingFdSource&) = delete;
};

std::optional<std::string> next_line(FdSource& source) {
  std::optional<ConsoleLine> line = read_line(source);
  if (!line) return std::nullopt;
  return std::string(line->text());
}

// Runs `body` in a forked child, whose changes to the process (a seccomp filter, a
// lower descriptor limit, closed standard streams) stay there, and returns what it
// gave; "<child failed>" if the child did not get to the end, or hung.
std::string in_child(const std::function<std::string()>& body) {
  Pipe result = make_pipe();
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(10);
    const std::string said = body();
    write_fully(result.write.get(), said);
    ::_exit(0);
  }
  result.write.reset();
  const std::string said = read_available(result.read.get(), -1);  // Until the child ends.
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "<child failed>";
}

// Makes the system call `number` fail with `error` in this process from now on; only
// where its first argument is `descriptor`, if one is given.
bool refuse_system_call(long number, int error, std::optional<int> descriptor = std::nullopt) {
  const auto refused = static_cast<unsigned>(number);
  const auto to_allow = static_cast<unsigned char>(descriptor ? 3 : 1);
  std::vector<sock_filter> rules{
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, refused, 0, to_allow),
  };
  if (descriptor) {
    // The low half of the first argument, on a little-endian machine.
    rules.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args)));
    rules.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(*descriptor), 0, 1));
  }
  rules.push_back(BPF_STMT(BPF_RET | BPF_K,
                           SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)));
  rules.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog program{static_cast<unsigned short>(rules.size()), rules.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// The descriptor that the next pipe or open call will get.
int next_descriptor() {
  const int probe = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
  ::close(probe);
  return probe;
}

// The lines that `source` gives until the end, then "|" and what is left in `fd`.
std::string lines_then_rest(FdSource& source, int fd, int lines) {
  std::string seen;
  for (int i = 0; i < lines; ++i) {
    const std::optional<ConsoleLine> line = read_line(source);
    seen += line ? std::string(line->text()) : "<end>";
    seen += ",";
  }
  return seen + "|" + read_available(fd, 50);
}

TEST(FdSource, TakesExactlyOneLineOfAFile) {
  const Fd file = file_with("one\ntwo\nthree");
  ClosingFdSource source(file.get());
  EXPECT_EQ(next_line(source), "one");
  EXPECT_EQ(offset_of(file.get()), 4);
  EXPECT_EQ(next_line(source), "two");
  EXPECT_EQ(offset_of(file.get()), 8);
  EXPECT_EQ(next_line(source), "three");
  EXPECT_EQ(next_line(source), std::nullopt);
}

TEST(FdSource, ConsumesALongLineOfAFileWholeAndKeepsItsStart) {
  const std::string line(200'000, 'x');
  const Fd file = file_with(line + "\nnext\n");
  ClosingFdSource source(file.get());
  EXPECT_EQ(next_line(source), line.substr(0, max_line_bytes));
  EXPECT_EQ(offset_of(file.get()), static_cast<long>(line.size() + 1));
  EXPECT_EQ(next_line(source), "next");
}

TEST(FdSource, LeavesTheRestOfAPipeUnread) {
  const Fd pipe = pipe_with("one\ntwo\n");
  ClosingFdSource source(pipe.get());
  EXPECT_EQ(next_line(source), "one");
  EXPECT_EQ(read_available(pipe.get()), "two\n");
}

TEST(FdSource, LeavesTheRestOfATerminalUnread) {
  const Terminal terminal = make_terminal();
  write_fully(terminal.master.get(), "one\ntwo\n");
  EXPECT_EQ(in_child([&] {
              FdSource source(terminal.slave.get());
              return lines_then_rest(source, terminal.slave.get(), 1);
            }),
            "one,|two\n");
}

TEST(FdSource, EndOfInputAtATerminalIsFinal) {
  const Terminal terminal = make_terminal();
  termios mode{};
  ASSERT_EQ(::tcgetattr(terminal.slave.get(), &mode), 0);
  const char end_of_file = static_cast<char>(mode.c_cc[VEOF]);
  write_fully(terminal.master.get(), std::string(1, end_of_file) + "typed later\n");
  EXPECT_EQ(in_child([&] {
              FdSource source(terminal.slave.get());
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

// Several times what a pipe holds and what one peek shows, ending inside a peek.
TEST(FdSource, ConsumesALongLineOfAPipeWholeAndKeepsItsStart) {
  Pipe pipe = make_pipe();
  const std::string line((300 << 10) + 7, 'p');
  std::thread writer([&] {
    write_fully(pipe.write.get(), line + "\nnext\nrest\n");
    pipe.write.reset();
  });
  ClosingFdSource source(pipe.read.get());
  EXPECT_EQ(next_line(source), line.substr(0, max_line_bytes));
  EXPECT_EQ(next_line(source), "next");
  writer.join();
  EXPECT_EQ(read_available(pipe.read.get()), "rest\n");
}

TEST(FdSource, WaitsForANonBlockingPipe) {
  Pipe pipe = make_pipe();
  ASSERT_EQ(::fcntl(pipe.read.get(), F_SETFL, O_NONBLOCK), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    write_fully(pipe.write.get(), "late\n");
  });
  ClosingFdSource source(pipe.read.get());
  EXPECT_EQ(next_line(source), "late");
  writer.join();
}

TEST(FdSource, KeepsWaitingThroughInterruptions) {
  Pipe pipe = make_pipe();
  const SignalStorm storm;
  std::thread writer([&] {
    SignalStorm::spare_this_thread();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    write_fully(pipe.write.get(), "late\n");
  });
  ClosingFdSource source(pipe.read.get());
  EXPECT_EQ(next_line(source), "late");
  writer.join();
}

// Where the pipe cannot be looked into, it is read a byte at a time: still exactly a
// line, and the input goes on. The first line has an odd length, so that reading
// two bytes at a time would take one too many.
TEST(FdSource, APipeThatCannotBeLookedIntoIsReadAByteAtATime) {
  const struct {
    const char* what;
    std::function<bool()> hinder;
  } cases[] = {
      {"tee refused", [] { return refuse_system_call(SYS_tee, EINVAL); }},
      {"tee out of memory", [] { return refuse_system_call(SYS_tee, ENOMEM); }},
      {"splice refused", [] { return refuse_system_call(SYS_splice, EINVAL); }},
      {"the look-ahead pipe cannot be read",
       [] { return refuse_system_call(SYS_read, EIO, next_descriptor()); }},
      {"no descriptor left for the look-ahead pipe",
       [] {
         const rlimit none_left{3, 3};
         return ::setrlimit(RLIMIT_NOFILE, &none_left) == 0;
       }},
  };
  for (const auto& c : cases) {
    const std::string seen = in_child([&] {
      // Made before any hindrance, and kept below the lowered limit.
      Fd pipe = pipe_with("to\nbe\nrest\n");
      if (::dup2(pipe.get(), 0) < 0 || !c.hinder()) return std::string("<not hindered>");
      FdSource source(0);
      return lines_then_rest(source, 0, 2);
    });
    EXPECT_EQ(seen, "to,be,|rest\n") << c.what;
  }
}

// Were the look-ahead pipe to take a free standard descriptor, the dialogue's own
// writes would go into it.
TEST(FdSource, LeavesClosedStandardDescriptorsClosed) {
  const std::string seen = in_child([] {
    Fd pipe = pipe_with("to\nrest\n");
    const int input = ::fcntl(pipe.get(), F_DUPFD_CLOEXEC, 10);
    for (const int standard : {0, 1, 2}) ::close(standard);
    FdSource source(input);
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
              FdSource source(terminal.slave.get());
              return lines_then_rest(source, terminal.slave.get(), 2);
            }),
            "to,be,|rest\n");
}

TEST(FdSource, TakesOneLineOfANonCanonicalTerminal) {
  const Terminal terminal = make_terminal();
  set_canonical(terminal.slave.get(), false);
  write_fully(terminal.master.get(), "to\nbe\nrest\n");
  EXPECT_EQ(in_child([&] {
              FdSource source(terminal.slave.get());
              return lines_then_rest(source, terminal.slave.get(), 2);
            }),
            "to,be,|rest\n");
}

// The master side of a pty reads what is written to the slave.
TEST(FdSource, TakesOneLineOfAPtyMaster) {
  const Terminal terminal = make_terminal();
  write_fully(terminal.slave.get(), "to\nbe\nrest\n");
  EXPECT_EQ(in_child([&] {
              FdSource source(terminal.master.get());
              return lines_then_rest(source, terminal.master.get(), 2);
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
              FdSource source(terminal.slave.get());
              std::string seen = lines_then_rest(source, terminal.slave.get(), 1);
              typist.join();
              return seen;
            }),
            "late,|");
}

TEST(FdSource, AHungUpTerminalIsTheEndOfInput) {
  for (const int min_bytes : {0, 1}) {
    const std::string seen = in_child([&] {
      Terminal terminal = make_terminal();
      set_canonical(terminal.slave.get(), false, static_cast<unsigned char>(min_bytes));
      terminal.master.reset();
      FdSource source(terminal.slave.get());
      return lines_then_rest(source, terminal.slave.get(), 2);
    });
    EXPECT_EQ(seen, "<end>,<end>,|") << "VMIN " << min_bytes;
  }
}

TEST(FdSource, TakesOneLineOfAStreamSocket) {
  SocketPair sockets = make_socket_pair(SOCK_STREAM);
  write_fully(sockets.theirs.get(), "to\nbe\nrest\n");
  ::shutdown(sockets.theirs.get(), SHUT_WR);
  ClosingFdSource source(sockets.ours.get());
  EXPECT_EQ(lines_then_rest(source, sockets.ours.get(), 2), "to,be,|rest\n");
  EXPECT_EQ(source.kind(), InputKind::StreamSocket);
}

TEST(FdSource, ConsumesALongLineOfAStreamSocketWholeAndKeepsItsStart) {
  SocketPair sockets = make_socket_pair(SOCK_STREAM);
  const std::string line(1 << 20, 's');
  std::thread writer([&] {
    write_fully(sockets.theirs.get(), line + "\nnext\nrest\n");
    ::shutdown(sockets.theirs.get(), SHUT_WR);
  });
  ClosingFdSource source(sockets.ours.get());
  EXPECT_EQ(next_line(source), line.substr(0, max_line_bytes));
  EXPECT_EQ(next_line(source), "next");
  writer.join();
  EXPECT_EQ(read_available(sockets.ours.get()), "rest\n");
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
                  FdSource source(sockets.ours.get());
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
                FdSource source(sockets.ours.get());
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

TEST(WriteAll, GetsEverythingThroughInterruptedWrites) {
  Pipe pipe = make_pipe();
  const std::string bytes(1 << 20, 'z');
  std::string received;
  const SignalStorm storm;
  std::thread reader([&] {
    SignalStorm::spare_this_thread();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    received = read_available(pipe.read.get(), 2000);
  });
  EXPECT_TRUE(write_all(pipe.write.get(), bytes));
  pipe.write.reset();
  reader.join();
  EXPECT_EQ(received.size(), bytes.size());
  EXPECT_TRUE(received == bytes);
}

TEST(WriteAll, GetsEverythingThroughPartialWritesToANonBlockingPipe) {
  Pipe pipe = make_pipe();
  ASSERT_EQ(::fcntl(pipe.write.get(), F_SETFL, O_NONBLOCK), 0);
  std::string bytes;
  for (int i = 0; i < 1 << 20; ++i) bytes.push_back(static_cast<char>('a' + i % 26));
  std::string received;
  std::thread reader([&] { received = read_available(pipe.read.get(), 2000); });
  EXPECT_TRUE(write_all(pipe.write.get(), bytes));
  pipe.write.reset();
  reader.join();
  EXPECT_EQ(received.size(), bytes.size());
  EXPECT_TRUE(received == bytes);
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
