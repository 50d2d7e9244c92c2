#pragma once

#include <cstddef>
#include <string_view>

namespace zodiac::test_support {

// Input held in memory, as a line_reader Source that shows at most `window` bytes
// at a time, so that tests can cut the input at any point.
class MemorySource {
 public:
  explicit MemorySource(std::string_view input, std::size_t window = std::string_view::npos)
      : rest_(input), window_(window) {}

  std::string_view peek() const { return rest_.substr(0, window_); }
  void consume(std::size_t count) { rest_.remove_prefix(count); }

  // What no read has taken yet.
  std::string_view rest() const { return rest_; }

 private:
  std::string_view rest_;
  std::size_t window_;
};

}  // namespace zodiac::test_support
