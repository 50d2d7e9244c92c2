#include "console/line_reader.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "support/memory_source.h"

namespace zodiac {
namespace {

using test_support::MemorySource;

// Every line read from `input` until the end, "<end>" for the end itself.
std::vector<std::string> read_all(std::string_view input, std::size_t window) {
  MemorySource source(input, window);
  std::vector<std::string> lines;
  while (const std::optional<ConsoleLine> line = read_line(source)) {
    lines.emplace_back(line->text());
  }
  lines.emplace_back("<end>");
  return lines;
}

TEST(ReadLine, SplitsAtLineFeedsWhereverTheInputIsCut) {
  const std::string input = "name\n\n4\r\n25 \nlast";
  const std::vector<std::string> expected{"name", "", "4\r", "25 ", "last", "<end>"};
  for (std::size_t window = 1; window <= input.size(); ++window) {
    EXPECT_EQ(read_all(input, window), expected) << "window " << window;
  }
}

TEST(ReadLine, EmptyInputHasNoLine) {
  EXPECT_EQ(read_all("", 8), std::vector<std::string>{"<end>"});
  EXPECT_EQ(read_all("\n", 8), (std::vector<std::string>{"", "<end>"}));
}

TEST(ReadLine, TakesNothingPastTheLineEnd) {
  MemorySource source("one\ntwo\n", 64);
  ASSERT_TRUE(read_line(source).has_value());
  EXPECT_EQ(source.rest(), "two\n");
}

TEST(ReadLine, KeepsTheStartOfALongLineAndConsumesAllOfIt) {
  const std::string longest(max_line_bytes, 'k');
  const std::string input = longest + std::string(3 * max_line_bytes, 'x') + "\nnext\n";
  for (const std::size_t window : {std::size_t{1000}, max_line_bytes, input.size()}) {
    MemorySource source(input, window);
    const std::optional<ConsoleLine> line = read_line(source);
    ASSERT_TRUE(line.has_value());
    EXPECT_EQ(line->text(), longest);
    EXPECT_EQ(source.rest(), "next\n");
  }
}

}  // namespace
}  // namespace zodiac
