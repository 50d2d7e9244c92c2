#include "console/posix_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace zodiac::posix {
namespace {

// Blocks until `fd` is ready for `events`; false if it cannot be waited on.
bool wait_until_ready(int fd, short events) {
  pollfd watch{fd, events, 0};
  for (;;) {
    if (::poll(&watch, 1, -1) >= 0) return true;
    if (errno != EINTR) return false;
  }
}

// True when a failed call should simply be made again: after EINTR, or after EAGAIN
// once `fd` is ready, for standard input may have been left non-blocking by whoever
// shares it.
bool worth_retrying(int fd, short events) {
  if (errno == EINTR) return true;
  return (errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_ready(fd, events);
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

}  // namespace

InputKind classify_input(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return InputKind::Stream;
  if (S_ISREG(status.st_mode) && ::lseek(fd, 0, SEEK_CUR) >= 0) return InputKind::Seekable;
#if defined(__linux__)
  if (S_ISFIFO(status.st_mode)) return InputKind::Pipe;
#endif
  termios terminal{};
  if (::tcgetattr(fd, &terminal) == 0 && (terminal.c_lflag & ICANON) != 0) {
    return InputKind::Terminal;
  }
  return InputKind::Stream;
}

void FdSource::close_look_ahead_for_tests() {
  close_if_ours(ahead_read_);
  close_if_ours(ahead_write_);
  close_if_ours(null_device_);
}

std::string_view FdSource::peek() {
  if (ended_) return {};
  if (kind_ == InputKind::Unknown) kind_ = classify_input(fd_);
  if (kind_ == InputKind::Pipe) {
    shown_ = peek_pipe();
  } else {
    // Only a single byte can be taken from a stream without the risk of taking more.
    const std::size_t wanted = kind_ == InputKind::Stream ? 1 : buffer_.size();
    shown_ = read_some(fd_, buffer_.data(), wanted);
  }
  if (shown_ == 0) ended_ = true;
  return {buffer_.data(), shown_};
}

void FdSource::consume(std::size_t count) {
  if (kind_ == InputKind::Seekable && count < shown_) {
    // Give back what lies past the line, so the next reader of the file starts there.
    ::lseek(fd_, -static_cast<off_t>(shown_ - count), SEEK_CUR);
  } else if (kind_ == InputKind::Pipe) {
    discard_from_pipe(count);
  }
  shown_ = 0;
}

#if defined(__linux__)

bool FdSource::open_look_ahead() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  ahead_read_ = above_standard_streams(ends[0]);
  ahead_write_ = above_standard_streams(ends[1]);
  null_device_ = above_standard_streams(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  return is_ours(ahead_read_) && is_ours(ahead_write_);
}

// Shows what the pipe holds without taking it: tee duplicates it into the private
// pipe, from which it is read; the input pipe keeps every byte.
std::size_t FdSource::peek_pipe() {
  if (!is_ours(ahead_read_) && !open_look_ahead()) kind_ = InputKind::Stream;
  while (kind_ == InputKind::Pipe) {
    const ssize_t copied = ::tee(fd_, ahead_write_, buffer_.size(), 0);
    if (copied > 0) {
      const auto wanted = static_cast<std::size_t>(copied);
      std::size_t got = 0;
      while (got < wanted) {
        const std::size_t more = read_some(ahead_read_, buffer_.data() + got, wanted - got);
        if (more == 0) return got;
        got += more;
      }
      return got;
    }
    if (copied == 0) return 0;
    if (worth_retrying(fd_, POLLIN)) continue;
    if (errno != EINVAL) return 0;
    kind_ = InputKind::Stream;  // This pipe cannot be teed after all.
  }
  return read_some(fd_, buffer_.data(), 1);
}

// Takes `count` bytes that peek_pipe has shown: spliced into /dev/null, so they are
// not copied again, or read into the buffer where that is not possible.
void FdSource::discard_from_pipe(std::size_t count) {
  while (count > 0) {
    ssize_t taken = -1;
    if (is_ours(null_device_)) {
      taken = ::splice(fd_, nullptr, null_device_, nullptr, count, 0);
      if (taken < 0 && errno == EINVAL) {
        close_if_ours(null_device_);
        continue;
      }
    } else {
      taken = ::read(fd_, buffer_.data(), std::min(count, buffer_.size()));
    }
    if (taken > 0) {
      count -= static_cast<std::size_t>(taken);
    } else if (taken == 0 || !worth_retrying(fd_, POLLIN)) {
      return;
    }
  }
}

#else

bool FdSource::open_look_ahead() { return false; }
std::size_t FdSource::peek_pipe() { return 0; }
void FdSource::discard_from_pipe(std::size_t) {}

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
