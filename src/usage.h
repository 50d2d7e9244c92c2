#pragma once

#include <string_view>

// What the program writes for --help and --version. ZODIAC_VERSION is project()'s.
namespace zodiac::usage {
#include "usage_texts.gbk.inc"
inline constexpr std::string_view version_text = "zodiac " ZODIAC_VERSION "\n";
}  // namespace zodiac::usage
