#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zodiac::posix {

// How a descriptor lets a reader see what comes next without taking more than a line.
enum class InputKind {
  Unknown,       // Not looked at yet.
  Seekable,      // A regular file: read a block, then seek back to just past the line.
  Terminal,      // A terminal, in any mode, either side of a pty: one byte per read.
  Pipe,          // A Linux pipe: tee(2) copies what it holds into a private pipe, unread.
  StreamSocket,  // A stream socket: recv(MSG_PEEK) shows what it holds, unread.
  RecordSocket,  // A datagram or seqpacket socket: whole records, kept until used.
  Stream,        // Anything else, or a pipe that cannot be teed: one byte per read.
};

InputKind classify_input(int fd);

// The input of a descriptor as a LineSource. The end of input is final: once a read
// returns nothing or fails (a closed descriptor, a directory, a hung-up terminal),
// nothing more is read, even from a terminal where the user could type on.
class FdSource {
 public:
  explicit constexpr FdSource(int fd) noexcept : fd_(fd) {}

  std::string_view peek();
  void consume(std::size_t count);

  InputKind kind() const noexcept { return kind_; }

  // Closes the descriptors opened to look ahead in a pipe, which reading then goes on
  // without. The console's own source leaves them to close with the process, which
  // then has no destructor to run at exit; tests, which make many sources, close them.
  void close_look_ahead();

 private:
  std::size_t read_one_byte();
  std::size_t read_from_terminal();
  std::size_t peek_socket();
  void take_from_socket(std::size_t count);
  std::size_t peek_pipe();
  std::size_t give_up_look_ahead();
  void discard_from_pipe(std::size_t count);
  bool open_look_ahead();

  int fd_;
  InputKind kind_ = InputKind::Unknown;
  bool ended_ = false;
  // What the last peek showed: buffer_[shown_from_, shown_from_ + shown_). Only a
  // record socket starts past 0, where the rest of a record waits for the next lines.
  std::size_t shown_from_ = 0;
  std::size_t shown_ = 0;
  // For a pipe: the private pipe that tee fills, and /dev/null to splice taken bytes
  // into. Descriptors of ours are never 0, 1 or 2, so 0 stands for none and the
  // whole source is zero-initialised, taking no space in the executable.
  int ahead_read_ = 0;
  int ahead_write_ = 0;
  int null_device_ = 0;
  // Also the longest record that a record socket keeps whole.
  std::array<char, 64 * 1024> buffer_{};
};

// Writes all of `text` to `fd` through partial writes, EINTR and EAGAIN; gives up on
// any other failure (a closed descriptor, a full disk, a broken pipe). True when
// every byte was written.
bool write_all(int fd, std::string_view text);

}  // namespace zodiac::posix
