#pragma once

#include <string_view>

namespace zodiac {

// The UTF-8 form of `text` when it is one of the program's texts, which the build
// encodes in both GBK and UTF-8 from the same source; otherwise `text` itself.
std::string_view utf8_form(std::string_view text);

}  // namespace zodiac
