#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "console/peeking_source.h"

namespace zodiac::posix {

InputKind classify_input(int fd);

// The input primitives (peeking_source.h) of a descriptor: a file read a block at a
// time and sought back, a Linux pipe looked into with tee(2), a stream socket with
// recv(MSG_PEEK), records received whole, and a terminal or anything else a byte a
// read. A descriptor left non-blocking is waited on with poll.
class FdInput {
 public:
  explicit constexpr FdInput(int fd) noexcept : fd_(fd) {}

  InputKind classify() const { return classify_input(fd_); }
  std::size_t read_block(std::span<char> into) const;
  void give_back(std::size_t count) const;
  std::optional<std::size_t> look(InputKind kind, std::span<char> into, bool& taken);
  void discard(InputKind kind, std::size_t count, std::span<char> scratch);
  std::size_t take(InputKind kind, std::span<char> into);

  // Closes the descriptors opened to look ahead in a pipe, which reading then goes on
  // without. The console's own input leaves them to close with the process, which
  // then has no destructor to run at exit; tests, which make many inputs, close them.
  void close_look_ahead();

 private:
  std::optional<std::size_t> look_into_pipe(std::span<char> into);
  void discard_from_pipe(std::size_t count, std::span<char> scratch);
  bool open_look_ahead();
  std::size_t read_from_terminal(std::span<char> into) const;

  int fd_;
  // For a pipe: the private pipe that tee fills, and /dev/null to splice taken bytes
  // into. Descriptors of ours are never 0, 1 or 2, so 0 stands for none and the
  // whole input is zero-initialised, taking no space in the executable.
  int ahead_read_ = 0;
  int ahead_write_ = 0;
  int null_device_ = 0;
  bool pipe_grown_ = false;
};

// Standard input, or any descriptor, as a LineSource. The end of input is final: once
// a read returns nothing or fails (a closed descriptor, a directory, a hung-up
// terminal), nothing more is read, even from a terminal where the user could type on.
using FdSource = PeekingSource<FdInput>;

// Writes all of `text` to `fd` through partial writes, EINTR and EAGAIN; gives up on
// any other failure (a closed descriptor, a full disk, a broken pipe). True when
// every byte was written.
bool write_all(int fd, std::string_view text);

}  // namespace zodiac::posix
