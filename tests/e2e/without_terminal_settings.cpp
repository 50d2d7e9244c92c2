// Runs a command that is killed at once if it tries to change a terminal's settings:
// without_terminal_settings PROGRAM [ARGUMENT...]. It takes the command's place, so
// that to the shell it is the command itself, in the same job.
#include <unistd.h>

#include <cstdio>

#include "support/posix_harness.h"

int main(int argc, char** argv) {
  if (argc < 2 || !zodiac::test_support::forbid_terminal_settings()) {
    std::fputs("without_terminal_settings: cannot run the command so\n", stderr);
    return 127;
  }
  ::execv(argv[1], argv + 1);
  std::perror("without_terminal_settings");
  return 127;
}
