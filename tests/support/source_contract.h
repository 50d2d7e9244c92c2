#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "console/console_line.h"
#include "console/line_reader.h"

namespace zodiac::test_support {

// What an input must do whichever primitives read it (peeking_source.h), the real
// ones of a platform or a fake: read `lines` lines of `content`, then leave the rest
// to the next reader, which the case writes as "line,line,|rest".
struct SourceContractCase {
  const char* what;
  std::string content;
  int lines;
  std::string expected;
};

// The cases, with a line of `long_line` bytes where the kind can take one whole. Each
// ends its content with a line feed, since not every kind can end its input, and holds
// no CR, which a terminal turns into a line feed.
inline std::vector<SourceContractCase> source_contract(std::size_t long_line) {
  const std::string line(long_line, 'x');
  return {
      {"five lines, then the rest", "one\ntwo\nthree\nfour\nfive\nrest\n", 5,
       "one,two,three,four,five,|rest\n"},
      {"a long line, kept in part and taken whole", line + "\nnext\nrest\n", 2,
       line.substr(0, max_line_bytes) + ",next,|rest\n"},
      {"empty lines", "\n\nthree\nrest\n", 3, ",,three,|rest\n"},
  };
}

// Reads `lines` lines of `source` as the start of an input: each followed by a comma
// ("<end>" for the end of input), then "|", after which a case writes the rest.
template <LineSource Source>
std::string lines_of(Source& source, int lines) {
  LineReader reader(source);
  std::string seen;
  for (int i = 0; i < lines; ++i) {
    const std::optional<ConsoleLine> line = reader.read_line();
    seen += line ? std::string(line->text()) : "<end>";
    seen += ",";
  }
  return seen + "|";
}

}  // namespace zodiac::test_support
