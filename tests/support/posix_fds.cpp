/*
 * Wraps POSIX descriptors for tests: Fd owns one and closes it, and the helpers make files, pipes,
 * pseudo-terminals and socket pairs already filled or set up, then write, read and inspect them.
 * Every call that can fail goes through check, which throws std::runtime_error naming the call, so
 * setup errors surface as exceptions in the test.
 */
#include "support/posix_fds.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

namespace zodiac::test_support {
namespace {

void check(bool ok, const char* what) {
  if (!ok) throw std::runtime_error(std::string(what) + " failed");
}

}  // namespace

// Safe to call more than once: after the first call fd_ is -1 and nothing is closed again.
void Fd::reset() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

Fd file_with(std::string_view content) {
  // mkstemp replaces the six X's in place, so the buffer must be writable and must end in them.
  std::string name = "/tmp/zodiac-test-XXXXXX";
  Fd file(::mkstemp(name.data()));
  check(file.get() >= 0, "mkstemp");
  ::unlink(name.c_str());
  write_fully(file.get(), content);
  // Back to the start, since writing left the offset at the end of the content.
  check(::lseek(file.get(), 0, SEEK_SET) == 0, "lseek");
  return file;
}

Pipe make_pipe() {
  int ends[2];
  // O_CLOEXEC keeps both ends out of any program a test execs, unless it duplicates one onto a
  // standard stream.
  check(::pipe2(ends, O_CLOEXEC) == 0, "pipe2");
  return {Fd(ends[0]), Fd(ends[1])};
}

Fd pipe_with(std::string_view content) {
  Pipe pipe = make_pipe();
  write_fully(pipe.write.get(), content);
  // The write end is closed when `pipe` goes out of scope, so a reader gets the content and then
  // end of input.
  return std::move(pipe.read);
}

Terminal make_terminal() {
  int master = -1;
  int slave = -1;
  check(::openpty(&master, &slave, nullptr, nullptr, nullptr) == 0, "openpty");
  Terminal terminal{Fd(master), Fd(slave)};
  termios mode{};
  check(::tcgetattr(slave, &mode) == 0, "tcgetattr");
  // Canonical input without echo, so typed bytes are not sent back to the master. With OPOST off,
  // an LF is not written as CR LF.
  mode.c_lflag |= ICANON;
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL);
  mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  check(::tcsetattr(slave, TCSANOW, &mode) == 0, "tcsetattr");
  return terminal;
}

void set_canonical(int terminal, bool canonical, unsigned char min_bytes) {
  termios mode{};
  check(::tcgetattr(terminal, &mode) == 0, "tcgetattr");
  if (canonical) {
    mode.c_lflag |= ICANON;
  } else {
    mode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    // VMIN bytes and VTIME 0: a read waits for at least `min_bytes` with no timer, and 0 makes a
    // read return at once with whatever is there.
    mode.c_cc[VMIN] = min_bytes;
    mode.c_cc[VTIME] = 0;
  }
  check(::tcsetattr(terminal, TCSANOW, &mode) == 0, "tcsetattr");
}

void wait_until_typed(int terminal, std::size_t size) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  int pending = 0;
  // FIONREAD counts the bytes waiting to be read. The loop checks it every millisecond and returns
  // without an error on a failed ioctl or after five seconds, so the caller cannot tell whether
  // all `size` bytes arrived.
  while (::ioctl(terminal, FIONREAD, &pending) == 0 && static_cast<std::size_t>(pending) < size &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

SocketPair make_socket_pair(int type) {
  int ends[2];
  check(::socketpair(AF_UNIX, type | SOCK_CLOEXEC, 0, ends) == 0, "socketpair");
  return {Fd(ends[0]), Fd(ends[1])};
}

void write_fully(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    // A write interrupted before it wrote anything is retried; a write of 0 bytes counts as a
    // failure, so the loop cannot spin for ever.
    if (put < 0 && errno == EINTR) continue;
    check(put > 0, "write");
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

std::string read_available(int fd, int quiet_ms) {
  std::string bytes;
  char chunk[4096];
  for (;;) {
    pollfd watch{fd, POLLIN, 0};
    // With quiet_ms 0 the read returns as soon as nothing is waiting; with -1 it waits until the
    // end of input.
    const int ready = ::poll(&watch, 1, quiet_ms);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return bytes;
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;  // End of input, or EIO once a terminal's slave has closed.
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
}

std::string read_until(int fd, std::string_view expected, std::chrono::milliseconds limit) {
  std::string seen;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (seen.find(expected) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    // Each round waits at most 50 ms for the next bytes, but a stream that keeps arriving can run
    // a round, and so the whole call, past `limit`.
    seen += read_available(fd, 50);
  }
  return seen;
}

// -1 for a descriptor that has no offset, such as a pipe or a terminal.
long offset_of(int fd) { return static_cast<long>(::lseek(fd, 0, SEEK_CUR)); }

bool same_terminal_settings(const termios& one, const termios& other) {
  // Compares only these members, not the struct's bytes, so any other members and padding do not
  // affect the result.
  return one.c_iflag == other.c_iflag && one.c_oflag == other.c_oflag &&
         one.c_cflag == other.c_cflag && one.c_lflag == other.c_lflag &&
         std::equal(std::begin(one.c_cc), std::end(one.c_cc), std::begin(other.c_cc)) &&
         ::cfgetispeed(&one) == ::cfgetispeed(&other) &&
         ::cfgetospeed(&one) == ::cfgetospeed(&other);
}

}  // namespace zodiac::test_support
