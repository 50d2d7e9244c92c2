#include "console/posix_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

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
  ~ClosingFdSource() { close_look_ahead_for_tests(); }
  ClosingFdSource(const ClosingFdSource&) = delete;
  ClosingFdSource& operator=(const ClosingFdSource&) = delete;
};

std::optional<std::string> next_line(FdSource& source) {
  std::optional<ConsoleLine> line = read_line(source);
  if (!line) return std::nullopt;
  return std::string(line->text());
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
  ClosingFdSource source(terminal.slave.get());
  EXPECT_EQ(next_line(source), "one");
  EXPECT_EQ(read_available(terminal.slave.get(), 100), "two\n");
}

TEST(FdSource, EndOfInputAtATerminalIsFinal) {
  const Terminal terminal = make_terminal();
  termios mode{};
  ASSERT_EQ(::tcgetattr(terminal.slave.get(), &mode), 0);
  const char end_of_file = static_cast<char>(mode.c_cc[VEOF]);
  write_fully(terminal.master.get(), std::string(1, end_of_file) + "typed later\n");
  ClosingFdSource source(terminal.slave.get());
  EXPECT_EQ(next_line(source), std::nullopt);
  EXPECT_EQ(next_line(source), std::nullopt);
  EXPECT_EQ(read_available(terminal.slave.get(), 100), "typed later\n");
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
