#pragma once

#include <optional>
#include <string_view>

#include "console/console_line.h"

namespace zodiac {

// The two console operations. Each has one definition per platform
// (posix_console.cpp, windows_console.cpp) and a scripted one for tests
// (tests/support/scripted_console.cpp); which one a program gets is decided by the
// library it links, not by anything in the code.

// Writes the GBK `text` to standard output in one piece before returning: its bytes
// as they are to a file, a pipe, a socket or a GBK terminal; to any other terminal,
// its UTF-8 form when it is one of the program's texts (text_forms.h); to a Windows
// console, the characters it stands for. A failed write is dropped silently and never
// stops the program.
void console_write(std::string_view text);

// Consumes exactly one line of standard input, the line end included, and returns
// it; nullopt at the end of input, which is final. Never reads past the line end.
std::optional<ConsoleLine> console_read_line();

}  // namespace zodiac
