#include <signal.h>
#include <unistd.h>

#include "console/console.h"
#include "console/line_reader.h"
#include "console/posix_fd.h"

namespace zodiac {
namespace {

// Constant-initialised: no start-up work, and the buffer costs memory only once used.
constinit posix::FdSource standard_input{STDIN_FILENO};
bool broken_pipes_ignored = false;

}  // namespace

void console_write(std::string_view text) {
  if (!broken_pipes_ignored) {
    // A reader that has gone must not end the run: the write fails with EPIPE instead.
    ::signal(SIGPIPE, SIG_IGN);
    broken_pipes_ignored = true;
  }
  // The dialogue goes on whether or not its output can be written.
  posix::write_all(STDOUT_FILENO, text);
}

std::optional<ConsoleLine> console_read_line() { return read_line(standard_input); }

}  // namespace zodiac
