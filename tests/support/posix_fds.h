#pragma once

#include <termios.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace zodiac::test_support {

// Owns a file descriptor and closes it on destruction.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Fd& operator=(Fd&& other) noexcept {
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }

  int get() const { return fd_; }
  void reset();

 private:
  int fd_ = -1;
};

// An unlinked temporary file holding `content`, opened for reading at its start.
Fd file_with(std::string_view content);

// The read end of a pipe whose write end has taken `content` (at most a pipe's
// capacity) and been closed.
Fd pipe_with(std::string_view content);

struct Pipe {
  Fd read;
  Fd write;
};
Pipe make_pipe();

// A pseudo-terminal in canonical mode, without echo and without output processing,
// so that what the program writes arrives at `master` byte for byte.
struct Terminal {
  Fd master;
  Fd slave;
};
Terminal make_terminal();

// Puts a terminal in canonical mode, or in non-canonical mode where a read waits for
// `min_bytes` (VMIN, no timer); leaves the rest of its settings as they are.
void set_canonical(int terminal, bool canonical, unsigned char min_bytes = 1);

// Waits until `terminal` holds at least `size` bytes typed but not yet read, so that
// a change of its mode comes after them; gives up after a few seconds.
void wait_until_typed(int terminal, std::size_t size);

// Two connected Unix sockets of `type` (SOCK_STREAM, SOCK_SEQPACKET, SOCK_DGRAM).
struct SocketPair {
  Fd ours;
  Fd theirs;
};
SocketPair make_socket_pair(int type);

// Writes all of `bytes`, failing the test if that is not possible.
void write_fully(int fd, std::string_view bytes);

// Reads until the end of input, or until nothing arrives for `quiet_ms` milliseconds.
std::string read_available(int fd, int quiet_ms = 0);

// Reads until what has arrived holds `expected`, or `limit` has passed; returns all
// that arrived.
std::string read_until(int fd, std::string_view expected,
                       std::chrono::milliseconds limit = std::chrono::seconds(10));

// The offset of `fd` in its file.
long offset_of(int fd);

// Whether two terminal settings are the same, field by field: flags, control
// characters and speeds.
bool same_terminal_settings(const termios& one, const termios& other);

}  // namespace zodiac::test_support
