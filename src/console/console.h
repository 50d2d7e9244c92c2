#pragma once

#include <optional>

#include "console/console_line.h"
#include "console/text.h"

namespace zodiac {

// The console operations. Each has one definition per platform (posix_console.cpp,
// windows_console.cpp) and a scripted one for tests
// (tests/support/scripted_console.cpp); which one a program gets is decided by the
// library it links, not by anything in the code.

// Sets the process up for the console; main calls it first, before anything is
// written. A reader of standard output that has gone makes a write fail instead of
// ending the run, and the form of the texts is decided once for the whole run: GBK
// to a file, a pipe, a socket or a GBK terminal, UTF-8 to any other terminal, the
// characters themselves to a Windows console. What standard input is is decided
// here too; a Windows console on it gets its Ctrl+C handler, its modes untouched.
void console_start();

// Writes `text` to standard output in one piece, in the form console_start chose,
// before returning. A failed write is dropped silently and never stops the program.
void console_write(Text text);

// Writes `text` to standard output in the locale's character set wherever it goes,
// as a command-line tool writes its usage: its GBK form where the locale names GBK
// (locale_name.h), its UTF-8 form anywhere else, at a terminal as to a file or a
// pipe; to a Windows console, the characters it stands for. True when every byte
// was written.
bool console_write_in_locale(Text text);

// Says on standard error that standard output could not be written, and why.
void console_report_write_error();

// Consumes exactly one line of standard input, the line end included, and returns
// it; nullopt at the end of input, which is final. Never reads past the line end.
std::optional<ConsoleLine> console_read_line();

// Closes what the console opened to read ahead, so that the process ends with the
// descriptors it started with. Called once, after the dialogue.
void console_finish();

}  // namespace zodiac
