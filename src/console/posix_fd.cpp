#include "console/posix_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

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

InputKind classify_input(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return InputKind::Stream;
  if (S_ISREG(status.st_mode) && ::lseek(fd, 0, SEEK_CUR) >= 0) return InputKind::Seekable;
#if defined(__linux__)
  if (S_ISFIFO(status.st_mode)) return InputKind::Pipe;
#endif
  if (S_ISSOCK(status.st_mode)) return classify_socket(fd);
  if (::isatty(fd) != 0) return InputKind::Terminal;
  return InputKind::Stream;
}

void FdSource::close_look_ahead() {
  close_if_ours(ahead_read_);
  close_if_ours(ahead_write_);
  close_if_ours(null_device_);
}

std::string_view FdSource::peek() {
  if (ended_) return {};
  if (kind_ == InputKind::Unknown) kind_ = classify_input(fd_);
  switch (kind_) {
    case InputKind::RecordSocket:
      // A record is taken whole or not at all: what the lines so far left of it
      // is shown again before the next record is received.
      if (shown_ == 0) {
        shown_from_ = 0;
        shown_ = receive_some(fd_, buffer_.data(), buffer_.size(), 0);
      }
      break;
    case InputKind::Seekable:
      shown_ = read_some(fd_, buffer_.data(), buffer_.size());
      break;
    case InputKind::Pipe:
      shown_ = peek_pipe();
      break;
    case InputKind::StreamSocket:
      shown_ = peek_socket();
      break;
    case InputKind::Terminal:
      shown_ = read_from_terminal();
      break;
    default:
      shown_ = read_one_byte();
      break;
  }
  if (shown_ == 0) ended_ = true;
  return {buffer_.data() + shown_from_, shown_};
}

void FdSource::consume(std::size_t count) {
  switch (kind_) {
    case InputKind::RecordSocket:
      shown_from_ += count;
      shown_ -= count;
      return;
    case InputKind::Seekable:
      // Give back what lies past the line, so the next reader of the file starts there.
      if (count < shown_) ::lseek(fd_, -static_cast<off_t>(shown_ - count), SEEK_CUR);
      break;
    case InputKind::Pipe:
      discard_from_pipe(count);
      break;
    case InputKind::StreamSocket:
      take_from_socket(count);
      break;
    default:
      break;  // One byte was read, and it is taken.
  }
  shown_ = 0;
}

// Where nothing can show what comes next, only a single byte can be taken without the
// risk of taking more than the line.
std::size_t FdSource::read_one_byte() { return read_some(fd_, buffer_.data(), 1); }

// A terminal is read one byte at a time, in canonical mode too: one read there returns
// everything pending up to a line end, and lines typed ahead while the shell held the
// terminal non-canonical (a paste at the prompt) come back from one read all
// together, the lines after the fifth included. A person types slowly anyway.
std::size_t FdSource::read_from_terminal() {
  for (;;) {
    const ssize_t got = ::read(fd_, buffer_.data(), 1);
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

// Shows what a stream socket holds without taking it.
std::size_t FdSource::peek_socket() {
  return receive_some(fd_, buffer_.data(), buffer_.size(), MSG_PEEK);
}

// Takes `count` bytes that peek_socket has shown; they are there, so nothing waits.
void FdSource::take_from_socket(std::size_t count) {
  while (count > 0) {
    const std::size_t taken = receive_some(fd_, buffer_.data(), count, 0);
    if (taken == 0) return;
    count -= taken;
  }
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
// pipe, from which it is read back at once; the input pipe keeps every byte.
//
// The private pipe is empty whenever this starts: each call reads back all that its
// tee copied, or gives up the private pipe. A byte left there would be shown again,
// as input that is not there.
std::size_t FdSource::peek_pipe() {
  if (!is_ours(ahead_read_) && !open_look_ahead()) return give_up_look_ahead();
  for (;;) {
    const ssize_t copied = ::tee(fd_, ahead_write_, buffer_.size(), 0);
    if (copied == 0) return 0;
    if (copied < 0) {
      if (worth_retrying(fd_, POLLIN)) continue;
      // Refused (EINVAL where this pipe cannot be teed, ENOMEM): the input itself
      // decides, read a byte at a time, whether it has ended.
      return give_up_look_ahead();
    }
    const auto wanted = static_cast<std::size_t>(copied);
    std::size_t got = 0;
    while (got < wanted) {
      const std::size_t more = read_some(ahead_read_, buffer_.data() + got, wanted - got);
      if (more == 0) return give_up_look_ahead();
      got += more;
    }
    return got;
  }
}

// Goes on without looking ahead, exactly, a byte per read.
std::size_t FdSource::give_up_look_ahead() {
  close_look_ahead();
  kind_ = InputKind::Stream;
  return read_one_byte();
}

// Takes `count` bytes that peek_pipe has shown: spliced into /dev/null, so they are
// not copied again, or read into the buffer where that is refused.
void FdSource::discard_from_pipe(std::size_t count) {
  while (count > 0) {
    ssize_t taken = -1;
    if (is_ours(null_device_)) {
      taken = ::splice(fd_, nullptr, null_device_, nullptr, count, 0);
      if (taken < 0 && errno != EINTR && errno != EAGAIN) {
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
std::size_t FdSource::peek_pipe() { return read_one_byte(); }
std::size_t FdSource::give_up_look_ahead() { return read_one_byte(); }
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
