// The launcher's GBK codec, fed whole and piece by piece, and its reading of
// locale names.
#include "console/launcher/launcher.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/launcher/gbk_codec.h"
#include "consultation/sign_table.h"
#include "consultation/texts.h"
#include "support/gbk.h"

namespace zodiac::launcher {
namespace {

using namespace zodiac::test_support;

// Converts `text` split into pieces of `piece` bytes, as reads may split it.
template <typename Codec>
std::string convert_in_pieces(std::string_view text, std::size_t piece) {
  Codec codec;
  std::string out;
  char buffer[Codec::most_for(64)];
  for (std::size_t at = 0; at < text.size(); at += piece) {
    out.append(buffer, codec.convert(text.substr(at, piece), buffer));
  }
  out.append(buffer, codec.finish(buffer));
  return out;
}

TEST(GbkCodec, ConvertsBothWaysAsTheCLibraryDoesWhereverAReadSplitsTheText) {
  const std::string utf8_text = "李雷 十二月 ２５号 " + utf8(texts::closing_text) +
                                utf8(zodiac::sign_message(ZodiacSign::Capricorn)) + "0x1A 〇廿卅";
  const std::string gbk_text = gbk(utf8_text);
  for (const std::size_t piece : {1U, 2U, 3U, 7U, 64U}) {
    EXPECT_EQ(convert_in_pieces<GbkToUtf8>(gbk_text, piece), utf8_text) << piece;
    EXPECT_GBK_EQ(convert_in_pieces<Utf8ToGbk>(utf8_text, piece), gbk_text) << piece;
  }
}

TEST(GbkCodec, WhatTheOtherSideCannotHoldBecomesAMark) {
  const struct {
    std::string_view utf8;
    std::string_view gbk;
  } cases[] = {
      {"😀", "?"},             // Beyond GBK.
      {"\xE5\x8D", "?"},      // Cut short at the end.
      {"\xE5\x8Dx", "?x"},    // Cut short by another character.
      {"\xC0\xAF", "??"},     // An overlong form.
      {"\xED\xA0\x80", "?"},  // A surrogate.
      {"\x80", "?"},          // A continuation byte alone.
  };
  for (const auto& [utf8_text, expected] : cases) {
    EXPECT_EQ(convert_in_pieces<Utf8ToGbk>(utf8_text, 64), expected) << utf8_text;
  }
  EXPECT_EQ(convert_in_pieces<GbkToUtf8>("\xB0", 1), "\uFFFD");        // A lead byte at the end.
  EXPECT_EQ(convert_in_pieces<GbkToUtf8>("\xB0\x0A", 1), "\uFFFD\n");  // Then no trail byte.
  EXPECT_EQ(convert_in_pieces<GbkToUtf8>("\x80\xFF", 1), "\uFFFD\uFFFD");
}

TEST(LocaleName, SpeaksGbkWhenItsCodesetHoldsGbkOrGbkHoldsIt) {
  for (const char* gbk_locale : {"zh_CN.GBK", "zh_CN.gbk", "zh_CN.GB18030", "zh_CN.gb2312",
                                 "zh_CN.EUC-CN", "zh_SG.GBK@stroke", "zh_CN", "zh_SG", "C.CP936"}) {
    EXPECT_TRUE(locale_speaks_gbk(gbk_locale)) << gbk_locale;
  }
  for (const char* other :
       {"C", "POSIX", "C.UTF-8", "zh_CN.UTF-8", "zh_TW.Big5", "zh_HK", "en_US.ISO-8859-1",
        "ja_JP.eucJP", "", "zh_CN.gbk-but-longer-than-any"}) {
    EXPECT_FALSE(locale_speaks_gbk(other)) << other;
  }
}

}  // namespace
}  // namespace zodiac::launcher
