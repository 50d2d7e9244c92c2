#include "console/posix_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <span>

namespace zodiac::posix {
namespace {

// Blocks until `fd` is ready for `events` or hung up; gives what poll found (POLLIN,
// POLLHUP...), 0 if it cannot be waited on.
short wait_until_ready(int fd, short events) {
  pollfd watch{fd, events, 0};
  for (;;) {
    if (::poll(&watch, 1, -1) >= 0) return watch.revents;
    if (errno != EINTR) return 0;
  }
}

// True when a failed call should simply be made again: after EINTR, or after EAGAIN
// once `fd` is ready, for standard input may have been left non-blocking by whoever
// shares it.
bool worth_retrying(int fd, short events) {
  if (errno == EINTR) return true;
  return (errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_ready(fd, events) != 0;
}

// Reads at most `size` bytes; 0 at the end of input and on any failure, which for
// this program also ends the input (a closed descriptor, a directory, a hung-up tty).
std::size_t read_some(int fd, char* into, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, into, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (!worth_retrying(fd, POLLIN)) return 0;
  }
}

// Receives at most `size` bytes from a socket, as read_some reads.
std::size_t receive_some(int fd, char* into, std::size_t size, int flags) {
  for (;;) {
    const ssize_t got = ::recv(fd, into, size, flags);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (!worth_retrying(fd, POLLIN)) return 0;
  }
}

// Moves a descriptor of ours above 0, 1 and 2: were one of those closed, a new
// descriptor would take its number, and the dialogue would read or write it.
// Gives 0 for none.
int above_standard_streams(int fd) {
  if (fd < 0) return 0;
  if (fd > STDERR_FILENO) return fd;
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved < 0 ? 0 : moved;
}

bool is_ours(int fd) { return fd > STDERR_FILENO; }

void close_if_ours(int& fd) {
  if (is_ours(fd)) ::close(fd);
  fd = 0;
}

InputKind classify_socket(int fd) {
  int type = 0;
  socklen_t size = sizeof type;
  if (::getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &size) != 0) return InputKind::Stream;
  if (type == SOCK_STREAM) return InputKind::StreamSocket;
  if (type == SOCK_SEQPACKET || type == SOCK_DGRAM) return InputKind::RecordSocket;
  return InputKind::Stream;
}

}  // namespace

InputKind FdInput::classify() {
  struct stat status {};
  if (::fstat(fd_, &status) != 0) return InputKind::Stream;
  if (S_ISREG(status.st_mode) && ::lseek(fd_, 0, SEEK_CUR) >= 0) return InputKind::Seekable;
#if defined(__linux__)
  if (S_ISFIFO(status.st_mode)) return InputKind::Pipe;
#endif
  if (S_ISSOCK(status.st_mode)) {
    const InputKind kind = classify_socket(fd_);
    stream_socket_ = kind == InputKind::StreamSocket;
    return kind;
  }
  if (::isatty(fd_) != 0) return InputKind::Terminal;
  return InputKind::Stream;
}

void FdInput::close_look_ahead() {
  close_if_ours(ahead_read_);
  close_if_ours(ahead_write_);
  close_if_ours(null_device_);
}

std::size_t FdInput::read(std::span<char> into) const {
  return read_some(fd_, into.data(), into.size());
}

void FdInput::give_back(std::size_t count) const {
  ::lseek(fd_, -static_cast<off_t>(count), SEEK_CUR);
}

Look FdInput::look(std::span<char> into) {
  if (stream_socket_) return {receive_some(fd_, into.data(), into.size(), MSG_PEEK), Look::Unread};
  return look_into_pipe(into);
}

void FdInput::discard(std::size_t count, std::span<char> scratch) {
  if (!stream_socket_) {
    discard_from_pipe(count, scratch);
    return;
  }
  // The bytes are there, so nothing waits.
  while (count > 0) {
    const std::size_t taken = receive_some(fd_, scratch.data(), std::min(count, scratch.size()), 0);
    if (taken == 0) return;
    count -= taken;
  }
}

// A terminal is read one byte at a time, in canonical mode too: one read there returns
// everything pending up to a line end, and lines typed ahead while the shell held the
// terminal non-canonical (a paste at the prompt) come back from one read all
// together, the lines after the fifth included. A person types slowly anyway.
std::size_t FdInput::read_from_terminal(std::span<char> into) const {
  for (;;) {
    const ssize_t got = ::read(fd_, into.data(), 1);
    if (got > 0) return static_cast<std::size_t>(got);
    if (got < 0) {
      if (worth_retrying(fd_, POLLIN)) continue;
      return 0;  // A hung-up terminal, or one that cannot be read.
    }
    // No byte: the end of file typed in canonical mode ends the input, but in
    // non-canonical mode with VMIN 0 it only means that nothing has been typed yet.
    termios mode{};
    if (::tcgetattr(fd_, &mode) != 0 || (mode.c_lflag & ICANON) != 0) return 0;
    if ((wait_until_ready(fd_, POLLIN) & POLLIN) == 0) return 0;  // Hung up.
  }
}

#if defined(__linux__)

bool FdInput::open_look_ahead() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  ahead_read_ = above_standard_streams(ends[0]);
  ahead_write_ = above_standard_streams(ends[1]);
  null_device_ = above_standard_streams(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  return is_ours(ahead_read_) && is_ours(ahead_write_);
}

// Shows what the pipe holds without taking it: tee duplicates it into the private
// pipe, from which it is read back at once; the input pipe keeps every byte.
//
// The private pipe is empty whenever this starts: each call reads back all that its
// tee copied, or gives up the private pipe. A byte left there would be shown again,
// as input that is not there.
Look FdInput::look_into_pipe(std::span<char> into) {
  if (!is_ours(ahead_read_) && !open_look_ahead()) {
    close_look_ahead();
    return {0, Look::Refused};
  }
  for (;;) {
    const ssize_t copied = ::tee(fd_, ahead_write_, into.size(), 0);
    if (copied == 0) return {0, Look::Unread};
    if (copied < 0) {
      if (worth_retrying(fd_, POLLIN)) continue;
      // Refused (EINVAL where this pipe cannot be teed, ENOMEM): the input itself
      // decides, read a byte at a time, whether it has ended.
      close_look_ahead();
      return {0, Look::Refused};
    }
    const auto wanted = static_cast<std::size_t>(copied);
    std::size_t got = 0;
    while (got < wanted) {
      const std::size_t more = read_some(ahead_read_, into.data() + got, wanted - got);
      if (more == 0) {
        close_look_ahead();
        return {0, Look::Refused};
      }
      got += more;
    }
    return {got, Look::Unread};
  }
}

// Takes `count` bytes that look_into_pipe has shown: spliced into /dev/null, so they
// are not copied again, or read where that is refused.
//
// A whole buffer taken is the middle of a long line. Looking ahead keeps the pipe
// full until the bytes are taken, so its writer waits on each look; a larger pipe
// (1 MiB, the most an unprivileged process may ask for) lets it write ahead
// meanwhile, and a giant line pass as fast as a plain reader takes it. A refusal
// changes nothing.
void FdInput::discard_from_pipe(std::size_t count, std::span<char> scratch) {
  if (!pipe_grown_ && count == scratch.size()) {
    pipe_grown_ = true;
    ::fcntl(fd_, F_SETPIPE_SZ, 1 << 20);
  }
  while (count > 0) {
    ssize_t taken = -1;
    if (is_ours(null_device_)) {
      taken = ::splice(fd_, nullptr, null_device_, nullptr, count, 0);
      if (taken < 0 && errno != EINTR && errno != EAGAIN) {
        close_if_ours(null_device_);
        continue;
      }
    } else {
      taken = ::read(fd_, scratch.data(), std::min(count, scratch.size()));
    }
    if (taken > 0) {
      count -= static_cast<std::size_t>(taken);
    } else if (taken == 0 || !worth_retrying(fd_, POLLIN)) {
      return;
    }
  }
}

#else

bool FdInput::open_look_ahead() { return false; }
Look FdInput::look_into_pipe(std::span<char>) { return {0, Look::Refused}; }
void FdInput::discard_from_pipe(std::size_t, std::span<char>) {}

#endif

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = ::write(fd, text.data(), text.size());
    if (put > 0) {
      text.remove_prefix(static_cast<std::size_t>(put));
    } else if (put == 0 || !worth_retrying(fd, POLLOUT)) {
      return false;
    }
  }
  return true;
}

}  // namespace zodiac::posix
