#include "console/posix_fd.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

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

// Reads at most `size` bytes; 0 at the end of input and on any failure, which for
// this program also ends the input (a closed descriptor, a directory, a hung-up tty).
std::size_t read_some(int fd, char* into, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, into, size);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EINTR) continue;
    // Standard input may have been left non-blocking by whoever shares it.
    if ((errno == EAGAIN || errno == EWOULDBLOCK) && wait_until_ready(fd, POLLIN)) continue;
    return 0;
  }
}

}  // namespace

InputKind classify_input(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return InputKind::Stream;
  if (S_ISREG(status.st_mode) && ::lseek(fd, 0, SEEK_CUR) >= 0) return InputKind::Seekable;
  termios terminal{};
  if (::tcgetattr(fd, &terminal) == 0 && (terminal.c_lflag & ICANON) != 0) {
    return InputKind::Terminal;
  }
  return InputKind::Stream;
}

std::string_view FdSource::peek() {
  if (ended_) return {};
  if (kind_ == InputKind::Unknown) kind_ = classify_input(fd_);
  // Only a single byte can be taken from a stream without the risk of taking more.
  const std::size_t wanted = kind_ == InputKind::Stream ? 1 : buffer_.size();
  shown_ = read_some(fd_, buffer_.data(), wanted);
  if (shown_ == 0) ended_ = true;
  return {buffer_.data(), shown_};
}

void FdSource::consume(std::size_t count) {
  if (kind_ == InputKind::Seekable && count < shown_) {
    // Give back what lies past the line, so the next reader of the file starts there.
    ::lseek(fd_, -static_cast<off_t>(shown_ - count), SEEK_CUR);
  }
  shown_ = 0;
}

bool write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t put = ::write(fd, text.data(), text.size());
    if (put > 0) {
      text.remove_prefix(static_cast<std::size_t>(put));
    } else if (put < 0 && errno == EINTR) {
      continue;
    } else if (put < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
               wait_until_ready(fd, POLLOUT)) {
      continue;
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace zodiac::posix
