#pragma once

#include <string_view>

namespace zodiac {

// Whether a locale name (as in LC_ALL, LC_CTYPE or LANG) speaks GBK or a character
// set that holds it (GB18030), or one that GBK holds (GB2312, glibc's zh_CN and zh_SG).
bool locale_speaks_gbk(std::string_view locale);

}  // namespace zodiac
