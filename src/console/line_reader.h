#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "console/console.h"

namespace zodiac {

// A Source shows the input that comes next without taking it:
//   std::string_view peek();         what comes next, or empty at the end of input;
//   void consume(std::size_t count); takes the first count bytes of what peek showed.
// Every peek is followed by one consume. Taking only up to the line end leaves the
// rest of the input to whoever reads it next.

// Reads one line from `source`, keeping at most max_line_bytes of it; nullopt when
// the input ends before any byte of a line. A last line without a line end counts.
template <class Source>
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
