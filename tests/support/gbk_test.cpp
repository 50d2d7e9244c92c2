/*
 * Checks the GBK helpers against known bytes: conversion both ways and its failures, the quoted
 * readable form, and the message a failed same_gbk gives.
 */
#include "support/gbk.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace zodiac::test_support {
namespace {

TEST(Gbk, ConvertsBothWaysByThePlatformsCodec) {
  // Three Chinese characters take two GBK bytes each, and the ASCII space and digit stay one byte
  // each.
  EXPECT_EQ(gbk("金牛座 4"), "\xBD\xF0\xC5\xA3\xD7\xF9 4");
  EXPECT_EQ(utf8("\xBD\xF0\xC5\xA3\xD7\xF9 4"), "金牛座 4");
  EXPECT_EQ(utf8(""), "");
  EXPECT_THROW(utf8("\xBD"), std::runtime_error);  // Half a character.
  // E9 87 is the start of a three-byte UTF-8 sequence cut short, so gbk refuses it instead of
  // converting part of it.
  EXPECT_THROW(gbk("\xE9\x87"), std::runtime_error);
}

TEST(Gbk, ShowsTextReadablyWithEscapesForWhatIsNoCharacter) {
  // Two whole characters are decoded, and each control, quote and backslash is shown as its C
  // escape.
  EXPECT_EQ(readable("\xBD\xF0\xC5\xA3\r\n\t\"\\!"), R"("金牛\r\n\t\"\\!")");
  EXPECT_EQ(readable("\xFF\xBD\xF0\x01\xBD"), R"("\xFF金\x01\xBD")");
}

TEST(Gbk, AFailedComparisonSaysWhereTheTextsPartInUtf8) {
  const ::testing::AssertionResult same =
      same_gbk("a", "b", "\xBD\xF0\xC5\xA3", "\xBD\xF0\xC5\xA3");
  EXPECT_TRUE(same);
  const ::testing::AssertionResult different =
      same_gbk("a", "b", "\xBD\xF0\xC5\xA3\xD7\xF9", "\xBD\xF0\xD1\xF2\xD7\xF9");
  ASSERT_FALSE(different);
  const std::string message = different.message();
  EXPECT_NE(message.find("part at byte 2"), std::string::npos) << message;
  EXPECT_NE(message.find("\"金牛座\""), std::string::npos) << message;
  EXPECT_NE(message.find("\"金羊座\""), std::string::npos) << message;
}

}  // namespace
}  // namespace zodiac::test_support
