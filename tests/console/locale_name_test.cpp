/*
 * Checks which locale names locale_speaks_gbk accepts: codesets of the GBK family in any letter
 * case (with or without a modifier), bare zh_CN and zh_SG, and CP936.
 */
#include "console/locale_name.h"

#include <gtest/gtest.h>

namespace zodiac {
namespace {

TEST(LocaleName, SpeaksGbkWhenItsCodesetHoldsGbkOrGbkHoldsIt) {
  for (const char* gbk_locale : {"zh_CN.GBK", "zh_CN.gbk", "zh_CN.GB18030", "zh_CN.gb2312",
                                 "zh_CN.EUC-CN", "zh_SG.GBK@stroke", "zh_CN", "zh_SG", "C.CP936"}) {
    EXPECT_TRUE(locale_speaks_gbk(gbk_locale)) << gbk_locale;
  }
  // Traditional Chinese, an empty name and a codeset that merely starts with gbk must all be
  // refused.
  for (const char* other :
       {"C", "POSIX", "C.UTF-8", "zh_CN.UTF-8", "zh_TW.Big5", "zh_HK", "en_US.ISO-8859-1",
        "ja_JP.eucJP", "", "zh_CN.gbk-but-longer-than-any"}) {
    EXPECT_FALSE(locale_speaks_gbk(other)) << other;
  }
}

}  // namespace
}  // namespace zodiac
