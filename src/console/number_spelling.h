#pragma once

#include <array>
#include <string_view>

namespace zodiac {

// How one encoding spells the characters that numbers are written with.
struct NumberCharacters {
  std::array<std::string_view, 10> fullwidth_digits;
  std::string_view fullwidth_space;
  std::string_view fullwidth_signs;  // Characters of one length, joined.
  std::array<std::string_view, 10> chinese_digits;
  std::string_view chinese_zero;
  std::string_view chinese_ten;
  std::string_view chinese_twenty;
  std::string_view chinese_thirty;
  std::array<std::string_view, 4> date_units;
};

}  // namespace zodiac
