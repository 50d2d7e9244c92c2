#include "console/text_to_number.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

#include "console/console.h"

namespace zodiac {
namespace {

#include "console/number_characters.gbk.inc"

// A GBK text read a character at a time: one byte for ASCII, two for the rest.
class Characters {
 public:
  explicit Characters(std::string_view text) : rest_(text) {}

  bool at_end() const { return rest_.empty(); }
  std::string_view next() const {
    if (at_end()) return {};
    return rest_.substr(0, static_cast<unsigned char>(rest_.front()) < 0x80 ? 1 : 2);
  }
  void skip() { rest_.remove_prefix(next().size()); }

  void skip_spaces() {
    while (!at_end() && is_space(next())) skip();
  }

 private:
  static bool is_space(std::string_view character) {
    return character == " " || character == "\t" || character == "\r" || character == "\n" ||
           character == "\v" || character == "\f" || character == fullwidth_space;
  }

  std::string_view rest_;
};

// Where `character` is in `list`, if it is there.
template <std::size_t size>
std::optional<int> place_in(const std::array<std::string_view, size>& list,
                            std::string_view character) {
  for (std::size_t at = 0; at < size; ++at) {
    if (list[at] == character) return static_cast<int>(at);
  }
  return std::nullopt;
}

struct Digit {
  int value;
  bool chinese;
};

// A digit of a Chinese numeral: a Chinese one or a full-width one.
std::optional<Digit> digit_of(std::string_view character) {
  if (character == chinese_zero) return Digit{0, true};
  if (const auto value = place_in(chinese_digits, character)) return Digit{*value, true};
  if (const auto value = place_in(fullwidth_digits, character)) return Digit{*value, false};
  return std::nullopt;
}

// The tens that 十, 廿 and 卅 stand for.
std::optional<int> tens_of(std::string_view character) {
  if (character == chinese_ten) return 1;
  if (character == chinese_twenty) return 2;
  if (character == chinese_thirty) return 3;
  return std::nullopt;
}

// Adds the units digit (1 to 9) that may follow a ten.
void read_units_after_ten(Characters& in, int& value) {
  if (const auto units = digit_of(in.next()); units && units->value != 0) {
    value += units->value;
    in.skip();
  }
}

// The value of a Chinese numeral from 0 to 99, where that is the whole text but for
// spaces around it and one unit after it (十二月, 二十五号, 廿五, 〇, ２十五); its
// digits may be full-width ones, but at least one character must be Chinese.
// nullopt for any other text.
std::optional<int> chinese_numeral_value(std::string_view text) {
  Characters in(text);
  in.skip_spaces();
  int value = 0;
  bool chinese = true;
  if (const auto lead = digit_of(in.next())) {
    in.skip();
    value = lead->value;
    chinese = lead->chinese;
    if (lead->value != 0 && in.next() == chinese_ten) {  // 二十, 二十五, ２十五
      in.skip();
      value *= 10;
      chinese = true;
      read_units_after_ten(in, value);
    }
  } else if (const auto tens = tens_of(in.next())) {  // 十, 十二, 廿五, 卅一
    in.skip();
    value = *tens * 10;
    read_units_after_ten(in, value);
  } else {
    return std::nullopt;
  }
  if (!chinese) return std::nullopt;  // Full-width digits alone read as a decimal number.
  if (place_in(date_units, in.next())) in.skip();
  in.skip_spaces();
  if (!in.at_end()) return std::nullopt;
  return value;
}

// Copies `text` into `out` as ASCII, turning full-width digits and spaces into their
// ASCII forms. Stops at the first other non-ASCII character, which no number holds,
// or when `out` is full.
std::string_view to_ascii(std::string_view text, std::span<char> out) {
  Characters in(text);
  std::size_t used = 0;
  for (; !in.at_end() && used < out.size(); in.skip()) {
    const std::string_view character = in.next();
    if (character.size() == 1) {
      out[used++] = character.front();
    } else if (character == fullwidth_space) {
      out[used++] = ' ';
    } else if (const auto digit = place_in(fullwidth_digits, character)) {
      out[used++] = static_cast<char>('0' + *digit);
    } else {
      break;
    }
  }
  return {out.data(), used};
}

}  // namespace

double text_to_number(std::string_view text) {
  // What a line of this text would keep: at most max_line_bytes bytes, and every
  // digit that counts of a line of digits alone.
  ConsoleLine line;
  line.append(text);
  text = line.text();
  if (const std::optional<int> value = chinese_numeral_value(text)) return *value;

  std::array<char, max_line_bytes + 1> buffer;
  const std::string_view ascii = to_ascii(text, std::span(buffer).first(max_line_bytes));
  buffer[ascii.size()] = '\0';
  // The program never sets a locale, so strtod reads numbers the C locale's way.
  return std::strtod(buffer.data(), nullptr);
}

}  // namespace zodiac
