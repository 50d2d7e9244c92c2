#include "console/peeking_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "console/line_reader.h"
#include "support/source_contract.h"

namespace zodiac {
namespace {

using test_support::source_contract;
using test_support::SourceContractCase;

// The primitives of an input held in memory, handing over at most `window` bytes a
// read or a look, as each kind of real input does: a file is read and given back, a
// pipe or stream socket looked into as `looks` says, a terminal hands over up to a
// line end, a record socket a record (a line) whole.
class MemoryInput {
 public:
  MemoryInput(std::string_view input, InputKind kind, std::size_t window, Look::Outcome looks)
      : rest_(input), kind_(kind), window_(window), looks_(looks) {}

  InputKind classify() const { return kind_; }
  std::size_t read(std::span<char> into) {
    return take_bytes(into, kind_ == InputKind::RecordSocket ? line_length() : window_);
  }
  void give_back(std::size_t count) {
    given_back_ += count;
    rest_ = std::string_view(rest_.data() - count, rest_.size() + count);
  }
  // Shows a window; or, as a pipe that shows nothing yet, waits for it by taking a
  // byte; or refuses.
  Look look(std::span<char> into) {
    switch (looks_) {
      case Look::Unread:
        return {copy(into, window_), Look::Unread};
      case Look::Taken:
        return {take_bytes(into, 1), Look::Taken};
      default:
        return {0, Look::Refused};
    }
  }
  // Read through `scratch`, as from a pipe whose bytes cannot be spliced away.
  void discard(std::size_t count, std::span<char> scratch) {
    while (count > 0) {
      const std::size_t got = take_bytes(scratch.first(std::min(count, scratch.size())), window_);
      if (got == 0) return;
      count -= got;
    }
  }
  std::size_t read_from_terminal(std::span<char> into) {
    return take_bytes(into, std::min(line_length(), window_));
  }

  // What no read has taken, which the next reader gets.
  std::string_view rest() const { return rest_; }
  std::size_t given_back() const { return given_back_; }

 private:
  // Up to the next line end, or to the end.
  std::size_t line_length() const {
    const std::size_t line_end = rest_.find('\n');
    return line_end == std::string_view::npos ? rest_.size() : line_end + 1;
  }
  std::size_t copy(std::span<char> into, std::size_t most) const {
    const std::size_t size = std::min({most, into.size(), rest_.size()});
    std::copy_n(rest_.data(), size, into.data());
    return size;
  }
  std::size_t take_bytes(std::span<char> into, std::size_t most) {
    const std::size_t size = copy(into, most);
    rest_.remove_prefix(size);
    return size;
  }

  std::string_view rest_;
  InputKind kind_;
  std::size_t window_;
  Look::Outcome looks_;
  std::size_t given_back_ = 0;
};

struct MemoryKind {
  const char* name;
  InputKind kind;
  std::size_t window;
  Look::Outcome looks;
  InputKind read_as;  // The kind it is read as in the end.
};

// The kinds, with windows that cut the input anywhere, and as large as one look.
const MemoryKind memory_kinds[] = {
    {"file, 1 byte a read", InputKind::Seekable, 1, Look::Unread, InputKind::Seekable},
    {"file, 7 bytes a read", InputKind::Seekable, 7, Look::Unread, InputKind::Seekable},
    {"file, whole", InputKind::Seekable, 1 << 20, Look::Unread, InputKind::Seekable},
    {"pipe, 3 bytes a look", InputKind::Pipe, 3, Look::Unread, InputKind::Pipe},
    {"pipe, whole", InputKind::Pipe, 1 << 20, Look::Unread, InputKind::Pipe},
    {"pipe that shows nothing yet", InputKind::Pipe, 1 << 20, Look::Taken, InputKind::Pipe},
    {"pipe that refuses a look", InputKind::Pipe, 1 << 20, Look::Refused, InputKind::Stream},
    {"stream socket", InputKind::StreamSocket, 5, Look::Unread, InputKind::StreamSocket},
    {"terminal, a line a read", InputKind::Terminal, 1 << 20, Look::Unread, InputKind::Terminal},
    {"terminal, 2 bytes a read", InputKind::Terminal, 2, Look::Unread, InputKind::Terminal},
    {"record socket, a record a line", InputKind::RecordSocket, 0, Look::Unread,
     InputKind::RecordSocket},
    {"stream", InputKind::Stream, 1 << 20, Look::Unread, InputKind::Stream},
};

class EveryKindOfMemory : public ::testing::TestWithParam<MemoryKind> {
 protected:
  // Reads `lines` lines of `content`, then what the next reader finds:
  // "line,line,|rest".
  std::string read_lines(std::string_view content, int lines) {
    const MemoryKind& kind = GetParam();
    PeekingSource source(MemoryInput(content, kind.kind, kind.window, kind.looks));
    const std::string seen = test_support::lines_of(source, lines);
    EXPECT_EQ(source.kind(), kind.read_as);
    return seen + std::string(source.io().rest());
  }
};

void PrintTo(const MemoryKind& kind, std::ostream* out) { *out << kind.name; }

TEST_P(EveryKindOfMemory, KeepsTheContractOfEveryInput) {
  for (const SourceContractCase& c : source_contract(200'000)) {
    EXPECT_EQ(read_lines(c.content, c.lines), c.expected) << c.what;
  }
}

// Where the input ends before the lines, each read after the end finds the end.
TEST_P(EveryKindOfMemory, TheEndOfInputIsFinal) {
  EXPECT_EQ(read_lines("one\r\nlast", 3), "one\r,last,<end>,|");
  EXPECT_EQ(read_lines("", 2), "<end>,<end>,|");
}

std::string kind_name(const ::testing::TestParamInfo<MemoryKind>& kind) {
  std::string name = kind.param.name;
  for (char& c : name) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(PeekingSource, EveryKindOfMemory, ::testing::ValuesIn(memory_kinds),
                         kind_name);

// A file is given back exactly what a read showed past the line, and no more.
TEST(PeekingSource, GivesAFileBackWhatLiesPastTheLine) {
  PeekingSource source(MemoryInput("one\ntwo\n", InputKind::Seekable, 64, Look::Unread));
  ASSERT_TRUE(LineReader(source).read_line().has_value());
  EXPECT_EQ(source.io().given_back(), 4u);
  EXPECT_EQ(source.io().rest(), "two\n");
}

}  // namespace
}  // namespace zodiac
