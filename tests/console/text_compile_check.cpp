// Compiled by the tests, never linked: which texts console_write takes. As it
// stands it compiles; with WRITE_BYTES or WRITE_ASSEMBLED it writes a text that
// the program would have put together while it runs, and with WRITE_UNLISTED one
// with a character that gbk_characters lacks, none of which may compile
// (tests/CMakeLists.txt).
#include <string_view>

#include "console/console.h"

namespace zodiac {

void write_a_text_made_while_compiling() {
  static constexpr Text made{"\272\303", "\345\245\275"};
  console_write(made);
  console_write(gbk_and_utf8<"十月">);
}

#if defined(WRITE_BYTES)
void write_bytes(std::string_view bytes) { console_write(bytes); }
#elif defined(WRITE_ASSEMBLED)
void write_assembled(std::string_view gbk, std::string_view utf8) {
  console_write(Text{gbk, utf8});
}
#elif defined(WRITE_UNLISTED)
// 嘰 is in GBK (87 5C) but in no text of the program.
void write_unlisted() { console_write(gbk_and_utf8<"嘰">); }
#endif

}  // namespace zodiac
