#pragma once

#include <array>
#include <concepts>
#include <cstddef>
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

// What a look into a Pipe or StreamSocket found: `size` bytes at the start of the
// buffer, 0 at the end of input. Two words, so that it comes back in registers: an
// optional of a size and a flag would come back through memory, on every peek.
struct Look {
  enum Outcome : unsigned char {
    Unread,   // Shown and still in the input: what is consumed of them is discarded.
    Taken,    // Read, and so taken, to wait for them.
    Refused,  // None: the input cannot be looked into, and is read as a Stream.
  };
  std::size_t size;
  Outcome outcome;
};

// The primitives of one platform's input, beside which PeekingSource is written once.
// Each does what it is asked; how much may be taken without passing a line is for
// PeekingSource to decide.
// - classify(): the kind of the input, decided once;
// - read(into): takes at most `into.size()` bytes of what the input holds, waiting
//   for the first;
// - give_back(count): leaves the last `count` bytes read of a Seekable input for the
//   next reader;
// - look(into): what a Pipe or StreamSocket holds (Look);
// - discard(count, scratch): takes `count` bytes that look showed unread, reading
//   them into `scratch` where they must be read;
// - read_from_terminal(into): takes what a Terminal hands over next.
// Each gives 0 at the end of input and on any failure, which ends the input too.
template <class Io>
concept InputPrimitives = requires(Io& io, std::span<char> into, std::size_t count) {
  { io.classify() } -> std::same_as<InputKind>;
  { io.read(into) } -> std::same_as<std::size_t>;
  io.give_back(count);
  { io.look(into) } -> std::same_as<Look>;
  io.discard(count, into);
  { io.read_from_terminal(into) } -> std::same_as<std::size_t>;
};

// An input as a LineSource (line_reader.h): peek() shows what comes next, consume()
// takes the start of it, and nothing past a line is taken where the input lets a
// reader see ahead. What a read took past the line (a record's or a console read's
// rest) is shown again before the input is read again. The end of input is final.
template <InputPrimitives Io>
class PeekingSource {
 public:
  // Holds its primitives, not a reference to them: standard input's source is then
  // all zeros, and its buffer takes no room in the executable.
  explicit constexpr PeekingSource(Io io) noexcept : io_(io) {}

  std::string_view peek();
  void consume(std::size_t count);

  // The kind the input is read as: what classify() said, or Stream once a look was
  // refused. A byte a read gives the same lines, so only this shows which it was.
  InputKind kind() const noexcept { return kind_; }
  // The primitives, for what is theirs alone, such as closing what they opened.
  Io& io() noexcept { return io_; }

 private:
  std::size_t show_next();
  // Reads what comes next from an input that cannot show it unread: as much as a
  // read of its kind may take without taking more than the line.
  std::size_t take_next();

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
      return io_.read(buffer_);
    case InputKind::Pipe:
    case InputKind::StreamSocket:
      if (const Look look = io_.look(buffer_); look.outcome != Look::Refused) {
        taken_ = look.outcome == Look::Taken;
        return look.size;
      }
      // It cannot be looked into: it still holds the input, to be read as a Stream.
      kind_ = InputKind::Stream;
      break;
    default:
      break;
  }
  taken_ = true;
  return take_next();
}

template <InputPrimitives Io>
std::size_t PeekingSource<Io>::take_next() {
  switch (kind_) {
    case InputKind::Terminal:
      return io_.read_from_terminal(buffer_);
    case InputKind::RecordSocket:
      // A record is taken whole or not at all.
      return io_.read(buffer_);
    default:
      // Where nothing can show what comes next, only a single byte can be taken
      // without the risk of taking more than the line.
      return io_.read(std::span(buffer_).first(1));
  }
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
    io_.discard(count, buffer_);
  }
  shown_ = 0;
}

}  // namespace zodiac
