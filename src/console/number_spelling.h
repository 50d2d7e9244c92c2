#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace zodiac {

// A character, or two, of one encoding, its bytes held in place rather than pointed
// to: a table of pointers in a position-independent program is one relocation each,
// made as every run starts. Made only while compiling, from at most six bytes.
class Spelling {
 public:
  // Not explicit: a table is written as the texts it is made of.
  consteval Spelling(std::string_view text) : size_(static_cast<unsigned char>(text.size())) {
    // A longer text fails to compile here, writing past the bytes.
    std::copy_n(text.begin(), text.size(), bytes_.begin());
  }

  constexpr operator std::string_view() const noexcept { return {bytes_.data(), size_}; }

 private:
  std::array<char, 6> bytes_{};
  unsigned char size_;
};

// How one encoding spells the characters that numbers are written with.
struct NumberCharacters {
  std::array<Spelling, 10> fullwidth_digits;
  Spelling fullwidth_space;
  std::array<Spelling, 5> fullwidth_signs;
  std::array<Spelling, 10> chinese_digits;
  Spelling chinese_zero;
  Spelling chinese_ten;
  Spelling chinese_twenty;
  Spelling chinese_thirty;
  std::array<Spelling, 4> date_units;
};

}  // namespace zodiac
