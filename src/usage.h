#pragma once

#include <string_view>

// What the program writes for --help and --version, as GNU tools do. ZODIAC_VERSION
// is project()'s, ZODIAC_COPYRIGHT the copyright line of LICENSE.
namespace zodiac::usage {
#include "usage_texts.gbk.inc"
inline constexpr std::string_view version_text =
    "zodiac " ZODIAC_VERSION "\n" ZODIAC_COPYRIGHT
    "\n"
    "License: MIT <https://opensource.org/licenses/MIT>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";
}  // namespace zodiac::usage
