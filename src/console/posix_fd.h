#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "console/peeking_source.h"

namespace zodiac::posix {

// The input primitives (peeking_source.h) of a descriptor: a file sought back, a
// Linux pipe looked into with tee(2), a stream socket with recv(MSG_PEEK), a terminal
// read a byte at a time. A descriptor left non-blocking is waited on with poll.
class FdInput {
 public:
  explicit constexpr FdInput(int fd) noexcept : fd_(fd) {}

  InputKind classify();
  std::size_t read(std::span<char> into) const;
  void give_back(std::size_t count) const;
  Look look(std::span<char> into);
  void discard(std::size_t count, std::span<char> scratch);
  std::size_t read_from_terminal(std::span<char> into) const;

  // Closes the descriptors opened to look ahead in a pipe, which reading then goes on
  // without. The console's own input leaves them to close with the process, which
  // then has no destructor to run at exit; tests, which make many inputs, close them.
  void close_look_ahead();

 private:
  Look look_into_pipe(std::span<char> into);
  void discard_from_pipe(std::size_t count, std::span<char> scratch);
  bool open_look_ahead();

  int fd_;
  // For a pipe: the private pipe that tee fills, and /dev/null to splice taken bytes
  // into. Descriptors of ours are never 0, 1 or 2, so 0 stands for none and the
  // whole input is zero-initialised, taking no space in the executable.
  int ahead_read_ = 0;
  int ahead_write_ = 0;
  int null_device_ = 0;
  bool pipe_grown_ = false;
  // Whether classify() found a stream socket, looked into with recv(MSG_PEEK), rather
  // than a pipe, looked into with tee.
  bool stream_socket_ = false;
};

// Standard input, or any descriptor, as a LineSource over its FdInput. The end of
// input is final: once a read returns nothing or fails (a closed descriptor, a
// directory, a hung-up terminal), nothing more is read, even from a terminal where
// the user could type on.
using FdSource = PeekingSource<FdInput>;

// Writes all of `text` to `fd` through partial writes, EINTR and EAGAIN; gives up on
// any other failure (a closed descriptor, a full disk, a broken pipe). True when
// every byte was written.
bool write_all(int fd, std::string_view text);

}  // namespace zodiac::posix
