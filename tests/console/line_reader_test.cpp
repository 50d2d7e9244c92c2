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

TEST(ReadLine, ALineOfExactlyTheLimitIsKeptWhole) {
  const std::string longest(max_line_bytes, 'k');
  const std::string input = longest + "\n";
  MemorySource source(input, 100);
  const std::optional<ConsoleLine> line = read_line(source);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->text(), longest);
}

TEST(ReadLine, KeepsTheFirst1024BytesOfALongerLine) {
  const std::string input = std::string(3000, 'k') + "\n";
  MemorySource source(input, 100);
  const std::optional<ConsoleLine> line = read_line(source);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->text(), std::string(1024, 'k'));
}

// A line of digits alone keeps what spells its number, however long the line, and
// any other line exactly its first bytes, however long its leading zeros.
TEST(ReadLine, KeepsTheDigitsThatCountOfALongLineOfDigits) {
  const std::string zeros(1030, '0');
  const struct {
    std::string line;
    std::string kept;
  } cases[] = {
      {zeros + "3", "3"},
      {zeros + "3\r", "3\r"},
      {zeros + zeros, "0"},
      {zeros + "12" + zeros, std::string("12").append(max_line_bytes - 2, '0')},
      {std::string(1000, '0') + "25" + std::string(100, '0'), std::string("25").append(100, '0')},
      {std::string(1000, '0') + "25" + std::string(100, '7') + "x",
       std::string(1000, '0') + "25" + std::string(22, '7')},
      {zeros + "3x", zeros.substr(0, max_line_bytes)},
      {zeros + "3\r4", zeros.substr(0, max_line_bytes)},
      {"7" + zeros, std::string("7").append(max_line_bytes - 1, '0')},
  };
  for (const auto& c : cases) {
    const std::string input = c.line + "\nnext";
    for (const std::size_t window : {std::size_t{1}, std::size_t{1000}, input.size()}) {
      MemorySource source(input, window);
      const std::optional<ConsoleLine> line = read_line(source);
      ASSERT_TRUE(line.has_value());
      EXPECT_EQ(line->text(), c.kept) << c.line.size() << " bytes, window " << window;
      EXPECT_EQ(source.rest(), "next");
    }
  }
}

TEST(ReadLine, KeepsEveryByteValue) {
  std::string all_but_line_feed;
  for (int byte = 0; byte < 256; ++byte) {
    if (byte != '\n') all_but_line_feed.push_back(static_cast<char>(byte));
  }
  const std::string input = all_but_line_feed + "\n";
  MemorySource source(input, 7);
  const std::optional<ConsoleLine> line = read_line(source);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(line->text(), all_but_line_feed);
}

}  // namespace
}  // namespace zodiac
