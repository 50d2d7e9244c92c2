#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zodiac {

// The longest part of an input line that is kept: more than any name or number
// that a person types. A longer line is still consumed whole; what lies beyond
// this many bytes is dropped. Small, because every line held lives on the stack.
inline constexpr std::size_t max_line_bytes = 1024;

// How the erase key took back what was typed on a line: whole characters, or a
// byte at a time, as a terminal driver without IUTF8 does, which may leave the
// first bytes of a UTF-8 character that the person saw erased.
enum class Erases : unsigned char { WholeCharacters, Bytes };

// One line of input without its line end, owned by whoever read it: its first
// max_line_bytes bytes, but for a line of decimal digits alone (a CR may end it),
// which keeps its digits from the first that is not zero, so that it still spells
// its number whatever its length.
class ConsoleLine {
 public:
  // Leaves the bytes past size_ as they are: a line is made for every read, and
  // zeroing its 1 KiB would cost more than reading a typical line.
  constexpr ConsoleLine() noexcept {}

  std::string_view text() const noexcept { return {bytes_.data(), size_}; }

  // Appends as much of `more` as still fits and drops the rest.
  void append(std::string_view more) noexcept;

  // Whether nothing appended can change text() any more: all its bytes are kept, and
  // no more digits, nor the end of a line of digits, can change which are.
  bool keeps_nothing_more() const noexcept {
    return size_ == bytes_.size() &&
           (form_ == Form::Other || (bytes_.front() != '0' && zeros_dropped_ == 0));
  }

  // How the line's erases took back what they took; WholeCharacters unless told.
  Erases erases() const noexcept { return erases_; }
  void set_erases(Erases erases) noexcept { erases_ = erases; }

 private:
  enum class Form { Digits, DigitsThenCr, Other };

  void follow_form(std::string_view more) noexcept;
  void drop_leading_zeros(std::string_view& more) noexcept;
  void restore_leading_zeros() noexcept;

  std::array<char, max_line_bytes> bytes_;
  std::size_t size_ = 0;
  Form form_ = Form::Digits;
  Erases erases_ = Erases::WholeCharacters;  // Beside form_, in what would be padding.
  std::size_t zeros_dropped_ = 0;
};

}  // namespace zodiac
