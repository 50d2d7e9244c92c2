/* Paired wall-clock runs of two programs, alternating so that drift in the
 * machine's speed falls on both alike. Each run gets standard input from INPUT
 * and standard output to /dev/null, and is timed from spawn to exit.
 *
 *   alternate RUNS INPUT PROGRAM_A PROGRAM_B
 *
 * Prints the median and mean run time of each, in microseconds, and the ratios
 * A/B of the medians and of the means. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static double now_us(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e6 + (double)t.tv_nsec / 1e3;
}

static double run_once(const char* program, const char* input) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, input, O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {(char*)program, NULL};
  const double start = now_us();
  pid_t pid;
  if (posix_spawn(&pid, program, &actions, NULL, argv, environ) != 0) {
    perror(program);
    exit(1);
  }
  int status;
  waitpid(pid, &status, 0);
  const double elapsed = now_us() - start;
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fprintf(stderr, "%s did not exit with status 0\n", program);
    exit(1);
  }
  return elapsed;
}

static int by_value(const void* a, const void* b) {
  const double x = *(const double*)a, y = *(const double*)b;
  return (x > y) - (x < y);
}

static void summarise(double* times, int runs, double* median, double* mean) {
  qsort(times, (size_t)runs, sizeof *times, by_value);
  *median = times[runs / 2];
  double sum = 0;
  for (int i = 0; i < runs; ++i) sum += times[i];
  *mean = sum / runs;
}

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: %s RUNS INPUT PROGRAM_A PROGRAM_B\n", argv[0]);
    return 2;
  }
  const int runs = atoi(argv[1]);
  if (runs < 1) return 2;
  double *a = malloc(sizeof *a * (size_t)runs), *b = malloc(sizeof *b * (size_t)runs);
  if (a == NULL || b == NULL) return 1;
  for (int i = 0; i < runs; ++i) {
    if (i % 2 == 0) {
      a[i] = run_once(argv[3], argv[2]);
      b[i] = run_once(argv[4], argv[2]);
    } else {
      b[i] = run_once(argv[4], argv[2]);
      a[i] = run_once(argv[3], argv[2]);
    }
  }
  double a_median, a_mean, b_median, b_mean;
  summarise(a, runs, &a_median, &a_mean);
  summarise(b, runs, &b_median, &b_mean);
  printf("%s: median %.1f us, mean %.1f us\n", argv[3], a_median, a_mean);
  printf("%s: median %.1f us, mean %.1f us\n", argv[4], b_median, b_mean);
  printf("ratio of medians %.3f, of means %.3f\n", a_median / b_median, a_mean / b_mean);
  free(a);
  free(b);
  return 0;
}
