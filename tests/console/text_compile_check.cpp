// Compiled by the tests, never linked: which texts console_write takes. As it
// stands it compiles; with WRITE_BYTES or WRITE_ASSEMBLED it writes a text that
// the program would have put together while it runs, which must not compile
// (tests/CMakeLists.txt).
#include <string_view>

#include "console/console.h"

namespace zodiac {

void write_a_text_made_while_compiling() {
  static constexpr Text made{"\272\303", "\345\245\275"};
  console_write(made);
}

#if defined(WRITE_BYTES)
void write_bytes(std::string_view bytes) { console_write(bytes); }
#elif defined(WRITE_ASSEMBLED)
void write_assembled(std::string_view gbk, std::string_view utf8) {
  console_write(Text{gbk, utf8});
}
#endif

}  // namespace zodiac
