// The console on POSIX standard input and output. Texts reach a file, a pipe or a
// socket as the GBK bytes they are; a terminal is shown them in its own character
// set, as the locale names it: GBK where that is GBK (or a set that holds it or that
// it holds), UTF-8 everywhere else. Answers are read as they come, in either.
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "console/console.h"
#include "console/line_reader.h"
#include "console/locale_name.h"
#include "console/posix_fd.h"

namespace zodiac {
namespace {

// Constant-initialised: no start-up work, and the buffer costs memory only once used.
constinit posix::FdSource standard_input{posix::FdInput(STDIN_FILENO)};
constinit LineReader<posix::FdSource> standard_input_lines{standard_input};

// The form of the texts that standard output gets (console_start).
constinit const std::string_view Text::*written_form = &Text::gbk;
// Whether standard input is a terminal that shows UTF-8 (console_start).
enum class Input : unsigned char { Utf8Terminal, Other };
Input input = Input::Other;

// Whether the environment entry `entry` sets `name` ("LANG="), and so to what.
const char* value_of(const char* entry, std::string_view name) {
  for (const char letter : name) {
    if (*entry++ != letter) return nullptr;  // An entry's NUL differs from any letter.
  }
  return entry;
}

// The locale's name, as the C library picks it: the first of LC_ALL, LC_CTYPE and
// LANG that is set and not empty, each as getenv finds it (its first entry in the
// environment); empty where none is. One look through the environment, where three
// getenv calls went through all of it, comparing every entry.
std::string_view locale_name() {
  constexpr std::array<std::string_view, 3> names{"LC_ALL=", "LC_CTYPE=", "LANG="};
  std::array<const char*, names.size()> values{};
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (**entry != 'L') continue;
    for (std::size_t at = 0; at < names.size(); ++at) {
      if (values[at] == nullptr) values[at] = value_of(*entry, names[at]);
    }
  }
  for (const char* value : values) {
    if (value != nullptr && *value != '\0') return value;
  }
  return {};
}

// Whether the locale's character set is UTF-8, and so the terminal's, as far as the
// locale tells. A locale that names no GBK, or none at all, is taken for UTF-8, which
// every terminal emulator of today speaks.
bool locale_speaks_utf8() { return !locale_speaks_gbk(locale_name()); }

// Whether the terminal's driver takes back a byte per erase, lacking IUTF8. Kept out
// of line: inlined, its buffer would bring the stack protector's check to every line
// read, terminal or not.
[[gnu::noinline]] bool erases_take_bytes() {
  termios mode{};
  return ::tcgetattr(STDIN_FILENO, &mode) == 0 && (mode.c_iflag & IUTF8) == 0;
}

}  // namespace

void console_start() {
  // A reader that has gone must not end the run: the write fails with EPIPE instead.
  ::signal(SIGPIPE, SIG_IGN);
  const bool output_at_terminal = ::isatty(STDOUT_FILENO) != 0;
  const bool input_at_terminal = ::isatty(STDIN_FILENO) != 0;
  // The locale matters only at a terminal; reading it costs a run more than the rest
  // of its start.
  if (!output_at_terminal && !input_at_terminal) return;
  const bool utf8_locale = locale_speaks_utf8();
  if (output_at_terminal && utf8_locale) written_form = &Text::utf8;
  if (input_at_terminal && utf8_locale) input = Input::Utf8Terminal;
}

void console_write(Text text) {
  // The dialogue goes on whether or not its output can be written.
  posix::write_all(STDOUT_FILENO, text.*written_form);
}

bool console_write_in_locale(Text text) {
  return posix::write_all(STDOUT_FILENO, locale_speaks_utf8() ? text.utf8 : text.gbk);
}

void console_report_write_error() {
  // One write, so that the line stays whole among other programs' messages.
  const std::string_view reason = std::strerror(errno);
  std::array<char, 256> message{};
  std::size_t size = 0;
  for (const std::string_view part :
       {std::string_view("zodiac: write error: "), reason, std::string_view("\n")}) {
    const std::size_t fits = std::min(part.size(), message.size() - size);
    std::copy_n(part.data(), fits, message.data() + size);
    size += fits;
  }
  posix::write_all(STDERR_FILENO, {message.data(), size});
}

std::optional<ConsoleLine> console_read_line() {
  std::optional<ConsoleLine> line = standard_input_lines.read_line();
  // A UTF-8 terminal whose driver lacks IUTF8 takes back a byte per erase: the line
  // may hold what is left of a character that the person saw erased. The flag is read
  // as the line ends, for it may change between lines (stty while stopped); it is
  // only read, never set.
  if (line && input == Input::Utf8Terminal && erases_take_bytes()) line->set_erases(Erases::Bytes);
  return line;
}

void console_finish() { standard_input.io().close_look_ahead(); }

}  // namespace zodiac
