#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zodiac::test_support {

// `utf8` encoded in GBK by the platform's own codec, independently of the build.
std::string gbk(std::string_view utf8);

// The characters of a GBK text: one byte each for ASCII, two for the rest.
std::vector<std::string_view> gbk_characters(std::string_view text);

// Where `needle` first occurs in `text` on a character boundary, or npos: a plain
// byte search could match a trail byte and the lead byte after it.
std::size_t gbk_find(std::string_view text, std::string_view needle);

}  // namespace zodiac::test_support
