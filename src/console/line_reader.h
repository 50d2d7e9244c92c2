#pragma once

#include <concepts>
#include <cstddef>
#include <optional>
#include <string_view>

#include "console/console.h"

namespace zodiac {

// Input that shows what comes next without taking it: peek() gives what comes next,
// empty at the end of input; consume(count) takes the first count bytes of what the
// last peek showed. Every peek is followed by one consume. Taking only up to the
// line end leaves the rest of the input to whoever reads it next.
template <class Source>
concept LineSource = requires(Source& source, std::size_t count) {
  { source.peek() } -> std::convertible_to<std::string_view>;
  source.consume(count);
};

// Reads one line from `source`, keeping at most max_line_bytes of it; nullopt when
// the input ends before any byte of a line. A last line without a line end counts.
template <LineSource Source>
std::optional<ConsoleLine> read_line(Source& source) {
  std::optional<ConsoleLine> line{std::in_place};
  bool any_byte = false;
  for (;;) {
    const std::string_view ahead = source.peek();
    if (ahead.empty()) {
      if (!any_byte) line.reset();
      return line;
    }
    any_byte = true;
    const std::size_t line_end = ahead.find('\n');
    if (line_end == std::string_view::npos) {
      line->append(ahead);
      source.consume(ahead.size());
    } else {
      line->append(ahead.substr(0, line_end));
      source.consume(line_end + 1);
      return line;
    }
  }
}

}  // namespace zodiac
