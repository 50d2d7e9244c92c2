#include "console/text_to_number.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

#include "console/console_line.h"
#include "console/encodings.h"
#include "console/number_characters.h"

namespace zodiac {
namespace {

// An encoding that answers may come in.
enum class Encoding : unsigned char { Gbk, Utf8 };

std::size_t character_length(Encoding encoding, char first) {
  return encoding == Encoding::Gbk ? gbk_character_length(first) : utf8_character_length(first);
}

// What a file in `encoding` may start with, as any line.
std::string_view byte_order_mark(Encoding encoding) {
  return encoding == Encoding::Gbk ? "" : "\xEF\xBB\xBF";
}

const NumberCharacters& spelling_in(Encoding encoding) {
  return encoding == Encoding::Gbk ? gbk_number_characters : utf8_number_characters;
}

// A text read a character at a time in one encoding, after its byte order mark.
class Characters {
 public:
  Characters(std::string_view text, Encoding encoding)
      : rest_(text), size_(text.size()), encoding_(encoding) {
    skip(byte_order_mark(encoding));
  }

  bool at_end() const { return rest_.empty(); }
  // How many bytes of the text have been read.
  std::size_t taken() const { return size_ - rest_.size(); }
  std::string_view next() const {
    if (at_end()) return {};
    return rest_.substr(0, character_length(encoding_, rest_.front()));
  }
  void skip() { rest_.remove_prefix(next().size()); }

  // Skips `word` (whole characters) if the text goes on with it.
  bool skip(std::string_view word) {
    if (!rest_.starts_with(word)) return false;
    rest_.remove_prefix(word.size());
    return true;
  }

  void skip_spaces() {
    while (!at_end() && is_space(next())) skip();
  }

 private:
  bool is_space(std::string_view character) const {
    return character == " " || character == "\t" || character == "\r" || character == "\n" ||
           character == "\v" || character == "\f" ||
           character == spelling_in(encoding_).fullwidth_space;
  }

  std::string_view rest_;
  std::size_t size_;
  Encoding encoding_;
};

// Where `character` is in `list`, if it is there.
template <std::size_t size>
std::optional<int> place_in(const std::array<Spelling, size>& list, std::string_view character) {
  for (std::size_t at = 0; at < size; ++at) {
    if (std::string_view(list[at]) == character) return static_cast<int>(at);
  }
  return std::nullopt;
}

struct Digit {
  int value;
  bool chinese;
};

// A digit of a Chinese numeral: a Chinese one, or one of the digits an input method
// types in its full-width or its half-width mode, which read alike.
std::optional<Digit> digit_of(std::string_view character, const NumberCharacters& spelled) {
  if (character.size() == 1 && character.front() >= '0' && character.front() <= '9') {
    return Digit{character.front() - '0', false};
  }
  if (character == spelled.chinese_zero) return Digit{0, true};
  if (const auto value = place_in(spelled.chinese_digits, character)) return Digit{*value, true};
  if (const auto value = place_in(spelled.fullwidth_digits, character)) return Digit{*value, false};
  return std::nullopt;
}

// The tens that 十, 廿 and 卅 stand for.
std::optional<int> tens_of(std::string_view character, const NumberCharacters& spelled) {
  if (character == spelled.chinese_ten) return 1;
  if (character == spelled.chinese_twenty) return 2;
  if (character == spelled.chinese_thirty) return 3;
  return std::nullopt;
}

// Adds the units digit (1 to 9) that may follow a ten.
void read_units_after_ten(Characters& in, const NumberCharacters& spelled, int& value) {
  if (const auto units = digit_of(in.next(), spelled); units && units->value != 0) {
    value += units->value;
    in.skip();
  }
}

// The value of a Chinese numeral from 0 to 99, where that is the whole text but for
// spaces around it and one unit after it, spaces or none between (十二月, 二十五号,
// 廿五, 〇, ２十五, 十2, 十二 月); its digits may be ASCII or full-width ones, but at
// least one character must be Chinese. nullopt for any other text.
std::optional<int> chinese_numeral_value(std::string_view text, Encoding encoding) {
  const NumberCharacters& spelled = spelling_in(encoding);
  Characters in(text, encoding);
  in.skip_spaces();
  int value = 0;
  bool chinese = true;
  if (const auto lead = digit_of(in.next(), spelled)) {
    in.skip();
    value = lead->value;
    chinese = lead->chinese;
    if (lead->value != 0 && in.next() == spelled.chinese_ten) {  // 二十, 二十五, ２十五
      in.skip();
      value *= 10;
      chinese = true;
      read_units_after_ten(in, spelled, value);
    }
  } else if (const auto tens = tens_of(in.next(), spelled)) {  // 十, 十二, 廿五, 卅一
    in.skip();
    value = *tens * 10;
    read_units_after_ten(in, spelled, value);
  } else {
    return std::nullopt;
  }
  if (!chinese) return std::nullopt;  // Digits alone read as a decimal number.
  in.skip_spaces();
  for (const std::string_view unit : spelled.date_units) {
    if (in.skip(unit)) break;
  }
  in.skip_spaces();
  if (!in.at_end()) return std::nullopt;
  return value;
}

// The ASCII forms of NumberCharacters::fullwidth_signs, in their order.
constexpr std::string_view fullwidth_sign_forms = "+-.eE";

// Copies `text` into `out` as ASCII, turning full-width digits, spaces, signs, points
// and exponents into their ASCII forms, as an input method types them in either mode. Stops at the
// first other character beyond ASCII, which no number holds, or when `out` is full.
std::string_view to_ascii(std::string_view text, Encoding encoding, std::span<char> out) {
  const NumberCharacters& spelled = spelling_in(encoding);
  Characters in(text, encoding);
  std::size_t used = 0;
  for (; !in.at_end() && used < out.size(); in.skip()) {
    const std::string_view character = in.next();
    if (character.size() == 1 && static_cast<unsigned char>(character.front()) < 0x80) {
      out[used++] = character.front();
    } else if (character == spelled.fullwidth_space) {
      out[used++] = ' ';
    } else if (const auto digit = place_in(spelled.fullwidth_digits, character)) {
      out[used++] = static_cast<char>('0' + *digit);
    } else if (const auto sign = place_in(spelled.fullwidth_signs, character)) {
      out[used++] = fullwidth_sign_forms[static_cast<std::size_t>(*sign)];
    } else {
      break;
    }
  }
  return {out.data(), used};
}

// A number that a text spells in one encoding, and how many bytes from the text's
// start it reaches: the numeral with its unit, or what strtod read.
struct Reading {
  double value;
  std::size_t reach;
};

// How many bytes the first `count` characters of `text` take in `encoding`.
std::size_t bytes_of_characters(std::string_view text, Encoding encoding, std::size_t count) {
  Characters in(text, encoding);
  for (; count > 0 && !in.at_end(); --count) in.skip();
  return in.taken();
}

// The number that `text` spells in `encoding`; nullopt where it spells none.
std::optional<Reading> reading_in(std::string_view text, Encoding encoding) {
  if (const std::optional<int> value = chinese_numeral_value(text, encoding)) {
    return Reading{static_cast<double>(*value), text.size()};
  }
  std::array<char, max_line_bytes + 1> buffer;
  const std::string_view ascii = to_ascii(text, encoding, std::span(buffer).first(max_line_bytes));
  buffer[ascii.size()] = '\0';
  // The program never sets a locale, so strtod reads numbers the C locale's way.
  char* end = nullptr;
  const double value = std::strtod(buffer.data(), &end);
  if (end == buffer.data()) return std::nullopt;
  const auto read = static_cast<std::size_t>(end - buffer.data());
  return Reading{value, bytes_of_characters(text, encoding, read)};
}

// The answer as a terminal without IUTF8 showed it: without the UTF-8 characters
// that erases cut short (utf8_cut_short_length), which the person saw go.
class WithoutCutShortCharacters {
 public:
  explicit WithoutCutShortCharacters(std::string_view answer) : answer_(answer) {
    bool cut_any = false;
    bool as_erases_leave = true;
    for (std::size_t at = 0; at < answer.size();) {
      if (const std::size_t cut = cut_short_at(at)) {
        at += cut;
        cut_any = true;
        // An erase takes back the last bytes typed, and the person types on: what
        // follows is a whole character, or nothing.
        as_erases_leave = as_erases_leave && (at == answer.size() || whole_at(at) > 0);
        continue;
      }
      const std::size_t whole = whole_at(at);
      as_erases_leave = as_erases_leave && whole > 0;
      const std::size_t kept = whole > 0 ? whole : 1;
      for (std::size_t taken = 0; taken < kept; ++taken) {
        bytes_[size_++] = answer[at++];  // A line keeps at most as many.
      }
    }
    left_by_erases_ = cut_any && as_erases_leave;
  }

  // Whether erases can have left the answer so: UTF-8 throughout but for characters
  // cut short, each followed by a whole character or by the end. GBK seldom reads
  // so, its characters reading as UTF-8 cut short one after another, or holding
  // bytes that start no UTF-8 character; read otherwise, it would lose bytes that
  // no erase touched.
  bool left_by_erases() const { return left_by_erases_; }

  std::string_view text() const { return {bytes_.data(), size_}; }

  // How far into the answer the first `kept` bytes of text() reach, with what erases
  // left just after them: a reading of all of text() takes in the whole answer.
  std::size_t reach_in_answer(std::size_t kept) const {
    std::size_t at = 0;
    while (at < answer_.size()) {
      if (const std::size_t cut = cut_short_at(at)) {
        at += cut;
      } else if (kept > 0) {
        ++at;
        --kept;
      } else {
        break;
      }
    }
    return at;
  }

 private:
  std::size_t cut_short_at(std::size_t at) const {
    return utf8_cut_short_length({answer_.data() + at, answer_.size() - at});
  }
  std::size_t whole_at(std::size_t at) const {
    return utf8_whole_character_length({answer_.data() + at, answer_.size() - at});
  }

  std::string_view answer_;
  std::array<char, max_line_bytes> bytes_;
  std::size_t size_ = 0;
  bool left_by_erases_ = false;
};

}  // namespace

double text_to_number(const ConsoleLine& line) {
  const std::string_view text = line.text();
  // The encoding an answer is in shows in the whole of it, not in where a first
  // reading stops: 1１ is the 1 of GBK followed by other text, but 11 in UTF-8. So the
  // reading that reaches further into the answer wins; at a tie GBK, as it always
  // has: ʮ, whose UTF-8 bytes are 十 in GBK, reads 10.
  std::optional<Reading> best = reading_in(text, Encoding::Gbk);
  if (best && best->reach == text.size()) return best->value;
  const auto weigh = [&best](const std::optional<Reading>& other) {
    if (other && (!best || other->reach > best->reach)) best = other;
  };
  weigh(reading_in(text, Encoding::Utf8));
  // Where erases took back bytes, and may have cut characters short, the answer
  // without what they left of UTF-8 characters is one more reading, weighed as the
  // others: GBK typed there keeps every byte, and reads as it does from a pipe.
  if (line.erases() == Erases::Bytes) {
    const WithoutCutShortCharacters shown(text);
    std::optional<Reading> as_shown;
    if (shown.left_by_erases()) as_shown = reading_in(shown.text(), Encoding::Utf8);
    if (as_shown) as_shown->reach = shown.reach_in_answer(as_shown->reach);
    weigh(as_shown);
  }
  return best ? best->value : 0.0;
}

}  // namespace zodiac
