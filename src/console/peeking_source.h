#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace zodiac {

// How an input lets a reader see what comes next without taking more than a line.
enum class InputKind : unsigned char {
  Unknown,       // Not looked at yet.
  Seekable,      // A file: read a block, then give back what lies past the line.
  Pipe,          // A pipe whose content shows unread (tee(2), PeekNamedPipe).
  StreamSocket,  // A stream socket: recv(MSG_PEEK) shows what it holds, unread.
  Terminal,      // A terminal or a console: what a read hands over is taken.
  RecordSocket,  // A datagram or seqpacket socket: whole records, taken whole.
  Stream,        // Anything else, or an input that cannot be looked into: a byte a read.
};

// The primitives of one platform's input, beside which PeekingSource is written once:
// - classify(): the kind of the input, decided once;
// - read_block(into) and give_back(count): a Seekable input read a block at a time,
//   then the last `count` bytes of it left for the next reader;
// - look(kind, into, taken): what a Pipe or StreamSocket holds, shown unread, or
//   nullopt where it cannot be looked into (the reader then goes on a byte a read);
//   `taken` where it had to take what it shows to wait for it;
// - discard(kind, count, scratch): takes `count` bytes that look showed;
// - take(kind, into): reads and takes what a Terminal, RecordSocket or Stream hands
//   over, a byte at a time where more could be past the line.
// Each gives 0 at the end of input and on any failure, which ends the input too.
template <class Io>
concept InputPrimitives = requires(Io& io, InputKind kind, std::span<char> into, std::size_t count,
                                   bool& taken) {
  { io.classify() } -> std::same_as<InputKind>;
  { io.read_block(into) } -> std::same_as<std::size_t>;
  io.give_back(count);
  { io.look(kind, into, taken) } -> std::same_as<std::optional<std::size_t>>;
  io.discard(kind, count, into);
  { io.take(kind, into) } -> std::same_as<std::size_t>;
};

// An input as a LineSource (line_reader.h): peek() shows what comes next, consume()
// takes the start of it, and nothing past a line is taken where the input lets a
// reader see ahead. What a read took past the line (a record's or a console read's
// rest) is shown again before the input is read again. The end of input is final.
template <InputPrimitives Io>
class PeekingSource {
 public:
  // Makes the primitives of `arguments` (a descriptor, a handle...).
  template <class... Arguments>
  explicit constexpr PeekingSource(Arguments... arguments) noexcept : io_(arguments...) {}

  std::string_view peek();
  void consume(std::size_t count);

  InputKind kind() const noexcept { return kind_; }
  Io& io() noexcept { return io_; }

 private:
  std::size_t show_next();

  Io io_;
  InputKind kind_ = InputKind::Unknown;
  bool ended_ = false;
  bool taken_ = false;  // Whether what is shown has been taken from the input already.
  // What the last peek showed: buffer_[shown_from_, shown_from_ + shown_).
  std::size_t shown_from_ = 0;
  std::size_t shown_ = 0;
  // Also the longest record that a record socket keeps whole.
  std::array<char, 64 * 1024> buffer_{};
};

template <InputPrimitives Io>
std::string_view PeekingSource<Io>::peek() {
  if (ended_) return {};
  if (kind_ == InputKind::Unknown) kind_ = io_.classify();
  if (shown_ == 0) {
    shown_from_ = 0;
    shown_ = show_next();
    if (shown_ == 0) ended_ = true;
  }
  return {buffer_.data() + shown_from_, shown_};
}

template <InputPrimitives Io>
std::size_t PeekingSource<Io>::show_next() {
  taken_ = false;
  switch (kind_) {
    case InputKind::Seekable:
      return io_.read_block(buffer_);
    case InputKind::Pipe:
    case InputKind::StreamSocket:
      if (const std::optional<std::size_t> shown = io_.look(kind_, buffer_, taken_)) return *shown;
      // It cannot be looked into: it still holds the input, read exactly, a byte a read.
      kind_ = InputKind::Stream;
      break;
    default:
      break;
  }
  taken_ = true;
  return io_.take(kind_, buffer_);
}

template <InputPrimitives Io>
void PeekingSource<Io>::consume(std::size_t count) {
  if (taken_) {
    shown_from_ += count;
    shown_ -= count;
    return;
  }
  if (kind_ == InputKind::Seekable) {
    if (count < shown_) io_.give_back(shown_ - count);
  } else {
    io_.discard(kind_, count, buffer_);
  }
  shown_ = 0;
}

}  // namespace zodiac
