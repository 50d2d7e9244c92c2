// The console on POSIX standard input and output. Texts reach a file, a pipe or a
// socket as the GBK bytes they are; a terminal is shown them in its own character
// set, as the locale names it: GBK where that is GBK (or a set that holds it or that
// it holds), UTF-8 everywhere else. Answers are read as they come, in either.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <initializer_list>

#include "console/console.h"
#include "console/line_reader.h"
#include "console/locale_name.h"
#include "console/posix_fd.h"
#include "console/text_forms.h"

namespace zodiac {
namespace {

// Constant-initialised: no start-up work, and the buffer costs memory only once used.
constinit posix::FdSource standard_input{STDIN_FILENO};
constinit LineReader<posix::FdSource> standard_input_lines{standard_input};

enum class Output : unsigned char { Undecided, Gbk, Utf8 };
Output output = Output::Undecided;
enum class Input : unsigned char { Undecided, Utf8Terminal, Other };
Input input = Input::Undecided;

// Whether the terminal shows UTF-8, as far as the locale tells: the first of LC_ALL,
// LC_CTYPE and LANG that is set names it, as the C library picks it. A locale that
// names no GBK, or none at all, is taken for UTF-8, which every terminal emulator of
// today speaks.
bool terminal_speaks_utf8() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return !locale_speaks_gbk(value);
  }
  return true;
}

Output choose_output() {
  // A reader that has gone must not end the run: the write fails with EPIPE instead.
  ::signal(SIGPIPE, SIG_IGN);
  return ::isatty(STDOUT_FILENO) != 0 && terminal_speaks_utf8() ? Output::Utf8 : Output::Gbk;
}

}  // namespace

void console_write(std::string_view text) {
  if (output == Output::Undecided) output = choose_output();
  if (output == Output::Utf8) text = utf8_form(text);
  // The dialogue goes on whether or not its output can be written.
  posix::write_all(STDOUT_FILENO, text);
}

std::optional<ConsoleLine> console_read_line() {
  if (input == Input::Undecided) {
    input =
        ::isatty(STDIN_FILENO) != 0 && terminal_speaks_utf8() ? Input::Utf8Terminal : Input::Other;
  }
  std::optional<ConsoleLine> line = standard_input_lines.read_line();
  // A terminal whose driver lacks IUTF8 takes back a byte per erase: the line then
  // holds what is left of a character that the person saw erased.
  if (line && input == Input::Utf8Terminal) line->drop_cut_short_utf8_characters();
  return line;
}

}  // namespace zodiac
