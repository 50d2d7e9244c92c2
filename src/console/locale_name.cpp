#include "console/locale_name.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace zodiac {
namespace {

// `text` up to the first `end`, or all of it. Never substr, which may throw: that
// alone would link in the C++ library's exceptions.
std::string_view up_to(std::string_view text, char end) {
  return {text.data(), std::min(text.find(end), text.size())};
}

}  // namespace

bool locale_speaks_gbk(std::string_view locale) {
  const std::string_view name = up_to(locale, '@');
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) {
    // Without a codeset, glibc gives these two GB2312.
    return name == "zh_CN" || name == "zh_SG";
  }
  // Compared as glibc compares codesets: ASCII letters and digits alone, in any case.
  char folded[16];
  std::size_t length = 0;
  for (const char c : std::string_view(name.data() + dot + 1, name.size() - dot - 1)) {
    const char lower = static_cast<char>(c | 0x20);
    const bool letter = lower >= 'a' && lower <= 'z';
    if (!letter && (c < '0' || c > '9')) continue;
    if (length == sizeof folded) return false;
    folded[length++] = letter ? lower : c;
  }
  const std::string_view normalised(folded, length);
  for (const std::string_view gbk : {"gbk", "cp936", "gb18030", "gb2312", "euccn"}) {
    if (normalised == gbk) return true;
  }
  return false;
}

}  // namespace zodiac
