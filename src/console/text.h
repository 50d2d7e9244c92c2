#pragma once

#include <string_view>

namespace zodiac {

// One of the program's fixed texts in the two encodings it writes: GBK, and UTF-8
// for a terminal that shows UTF-8. Both are bytes in static storage. A text is made
// only while compiling, by the build from one UTF-8 source (cmake/Texts.cmake), so
// that no text can reach the console without both of its forms.
struct Text {
  consteval Text(std::string_view gbk_form, std::string_view utf8_form)
      : gbk(gbk_form), utf8(utf8_form) {}

  const std::string_view gbk;
  const std::string_view utf8;
};

}  // namespace zodiac

// What a line ZODIAC_TEXT(name, "...") of a fragment of texts becomes in the header
// the build makes of the fragment, which holds the fragment twice: in GBK, where
// each line keeps its text under its name, then in UTF-8, where each line makes the
// Text `name` of its own text and the GBK one of the same name. The compiler pairs
// the two forms by name, so the header needs nothing but the fragment.
#define ZODIAC_TEXT_IN_GBK(name, gbk_form)           \
  namespace gbk_forms {                              \
  inline constexpr std::string_view name = gbk_form; \
  }
#define ZODIAC_TEXT_IN_UTF8(name, utf8_form) \
  inline constexpr ::zodiac::Text name{gbk_forms::name, utf8_form};
