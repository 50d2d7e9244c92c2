#pragma once

#include <cstddef>
#include <string_view>

namespace zodiac::launcher {

// Re-encodes a stream of GBK as UTF-8, piece by piece: a character split between
// two pieces comes out whole once its second byte arrives. Bytes that are no GBK
// character come out as U+FFFD.
class GbkToUtf8 {
 public:
  // The most bytes that `convert` or `finish` writes for `size` bytes of GBK.
  static constexpr std::size_t most_for(std::size_t size) { return 3 * size + 3; }

  // Writes the UTF-8 of `gbk` to `utf8`; returns how many bytes it wrote.
  std::size_t convert(std::string_view gbk, char* utf8);
  // The end of the stream: a lead byte still waiting for its trail byte.
  std::size_t finish(char* utf8);

 private:
  unsigned char lead_ = 0;
};

// Re-encodes a stream of UTF-8 as GBK, piece by piece, like GbkToUtf8. Characters
// that GBK lacks, and bytes that are no UTF-8, come out as '?'.
class Utf8ToGbk {
 public:
  static constexpr std::size_t most_for(std::size_t size) { return size + 1; }

  std::size_t convert(std::string_view utf8, char* gbk);
  std::size_t finish(char* gbk);

 private:
  char32_t character_ = 0;
  int missing_ = 0;     // Continuation bytes still due for `character_`.
  char32_t least_ = 0;  // The least character its length may encode (no overlong forms).
};

}  // namespace zodiac::launcher
