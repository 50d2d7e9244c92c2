#include "console/locale_name.h"

#include <algorithm>
#include <cctype>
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
  // Compared as glibc compares codesets: letters and digits alone, in any case.
  char folded[16];
  std::size_t length = 0;
  for (const char c : std::string_view(name.data() + dot + 1, name.size() - dot - 1)) {
    if (std::isalnum(static_cast<unsigned char>(c)) == 0) continue;
    if (length == sizeof folded) return false;
    folded[length++] = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  const std::string_view normalised(folded, length);
  for (const std::string_view gbk : {"gbk", "cp936", "gb18030", "gb2312", "euccn"}) {
    if (normalised == gbk) return true;
  }
  return false;
}

}  // namespace zodiac
