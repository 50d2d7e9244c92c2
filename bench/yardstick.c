/* The yardstick for what a run of zodiac costs: a minimal static C program that
 * makes the same system calls as zodiac on a typical run (answers from a regular
 * file). It ignores SIGPIPE, asks whether its output and its input are terminals,
 * writes texts of the same lengths, and takes each of the five lines with one
 * block read and a seek back to just past the line end. bench/run links it
 * statically with glibc and with musl. */
#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static char buffer[64 * 1024];
static const char text[138];

static void take_line(void) {
  const ssize_t got = read(0, buffer, sizeof buffer);
  if (got <= 0) return;
  const char* end = memchr(buffer, '\n', (size_t)got);
  if (end != NULL && end + 1 < buffer + got) lseek(0, end + 1 - (buffer + got), SEEK_CUR);
}

int main(void) {
  struct stat status;
  signal(SIGPIPE, SIG_IGN);
  (void)isatty(1);
  write(1, text, 14);
  (void)isatty(0);
  fstat(0, &status);
  lseek(0, 0, SEEK_CUR);
  take_line();
  write(1, text, 18);
  take_line();
  write(1, text, 18);
  take_line();
  write(1, text, 138);
  write(1, text, 28);
  take_line();
  take_line();
  return 0;
}
