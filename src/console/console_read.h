#pragma once

#include <array>
#include <concepts>
#include <cstddef>
#include <span>
#include <string_view>

#include "console/encodings.h"

namespace zodiac {

// What a read of a Windows console gave: characters; nothing, because Ctrl+C (or
// Ctrl+Break) cut it short; or the end of input.
enum class ConsoleRead { Characters, Interrupted, Ended };

// Judges a read that `succeeded` with `characters` characters, or failed, `aborted`
// or otherwise. One cut short by Ctrl+C succeeds with none, or fails as aborted
// (ERROR_OPERATION_ABORTED): that is never the end of input. Any other failure is.
constexpr ConsoleRead judge_console_read(bool succeeded, std::size_t characters, bool aborted) {
  if (succeeded) return characters > 0 ? ConsoleRead::Characters : ConsoleRead::Interrupted;
  return aborted ? ConsoleRead::Interrupted : ConsoleRead::Ended;
}

// One read of a console as it came back: whether it succeeded, how many UTF-16 units
// it put in, and, where it failed, whether as aborted.
struct ConsoleReadResult {
  bool succeeded;
  std::size_t units;
  bool aborted;
};

// The primitives of a console, beside which ConsoleReader is written once:
// - line_input(): whether the console edits a line before handing it over;
// - read(into): reads at most into.size() UTF-16 units;
// - await_interrupt(): after Ctrl+C cut a read short, ends the process where the
//   interrupt ends it, and returns where it is ignored;
// - to_gbk(units, into): whole characters in GBK into `into`, how many bytes, 0 on
//   failure.
template <class Console>
concept ConsolePrimitives = requires(Console& console, std::span<wchar_t> units,
                                     std::wstring_view whole, std::span<char> into) {
  { console.line_input() } -> std::same_as<bool>;
  { console.read(units) } -> std::same_as<ConsoleReadResult>;
  console.await_interrupt();
  { console.to_gbk(whole, into) } -> std::same_as<std::size_t>;
};

// Reads what a console hands over next and puts it in `into` as GBK; 0 at the end of
// input. A console cannot take back what it has handed over, so what a read may take
// decides how far the program reads:
// - In line input mode (the default) the console edits a line and hands over at most
//   that line, over several reads if it is longer than a read; keys typed after its
//   Enter stay in the console's input buffer, so lines typed ahead beyond the fifth
//   are left to whoever reads the console next. How long a line the console lets a
//   person type is the console's own limit (older consoles stop at the size of the
//   read).
// - Without line input, keys come as they are typed and nothing but Enter's CR marks
//   a line's end, so one character is read at a time and that CR ends the line, as
//   CR LF does in line input mode.
// A high surrogate at the end of a read waits for its low half, so each character is
// converted whole. Ctrl+Z at the start of a line ends the input. A read that Ctrl+C
// cut short is never the end of input, and the console is read again only once the
// interrupt has been awaited, so that nothing typed after it is taken.
template <ConsolePrimitives Console>
class ConsoleReader {
 public:
  template <class... Arguments>
  explicit constexpr ConsoleReader(Arguments... arguments) noexcept : console_(arguments...) {}

  std::size_t read(std::span<char> into);
  Console& console() noexcept { return console_; }

 private:
  static constexpr wchar_t end_of_input_key = 0x1A;  // Ctrl+Z.

  Console console_;
  // Whether the last character read ended a line, and the start of a pair whose end
  // is still to come.
  bool at_line_start_ = true;
  wchar_t held_surrogate_ = 0;
  std::array<wchar_t, 512> wide_{};
};

template <ConsolePrimitives Console>
std::size_t ConsoleReader<Console>::read(std::span<char> into) {
  const bool line_input = console_.line_input();
  for (;;) {
    std::size_t units = 0;
    if (held_surrogate_ != 0) wide_[units++] = held_surrogate_;
    // Room is kept for the LF that follows a CR read without line input.
    const std::size_t room = line_input ? wide_.size() - 1 - units : 1;
    const ConsoleReadResult got = console_.read(std::span(wide_).subspan(units, room));
    switch (judge_console_read(got.succeeded, got.units, got.aborted)) {
      case ConsoleRead::Ended:
        return 0;
      case ConsoleRead::Interrupted:
        console_.await_interrupt();
        continue;
      case ConsoleRead::Characters:
        break;
    }
    held_surrogate_ = 0;
    units += got.units;
    if (at_line_start_ && wide_[0] == end_of_input_key) return 0;
    std::size_t whole = whole_utf16_characters({wide_.data(), units});
    if (whole < units) held_surrogate_ = wide_[whole];
    if (whole == 0) continue;
    if (!line_input && wide_[whole - 1] == L'\r') wide_[whole++] = L'\n';
    at_line_start_ = wide_[whole - 1] == L'\n';
    return console_.to_gbk({wide_.data(), whole}, into);
  }
}

}  // namespace zodiac
