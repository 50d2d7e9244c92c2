#pragma once

#include <sys/resource.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace zodiac::test_support {

struct Outcome {
  int exit_status = -1;      // The status it exited with, or -1.
  int signal = 0;            // The signal that ended it, or 0.
  bool timed_out = false;    // Killed for running past its time.
  long peak_memory_kib = 0;  // Its peak resident set.
  double cpu_seconds = 0;    // The processor time it used, in user and kernel mode.
};

// Gives a child the test's own standard error.
inline constexpr int shared_stderr = -2;

// A program started with `stdin_fd`, `stdout_fd` and `stderr_fd` as its standard
// input, output and error (-1 leaves that one closed).
class ChildProcess {
 public:
  ChildProcess(const std::vector<std::string>& argv, int stdin_fd, int stdout_fd,
               int stderr_fd = shared_stderr);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Waits for it to end, killing it once `limit` has passed.
  Outcome wait(std::chrono::milliseconds limit = std::chrono::seconds(30));
  // Its process id, while it has not been waited for.
  [[nodiscard]] int pid() const { return pid_; }

 private:
  int pid_ = -1;
};

// Runs a program to its end (see ChildProcess).
Outcome run_program(const std::vector<std::string>& argv, int stdin_fd, int stdout_fd,
                    int stderr_fd = shared_stderr,
                    std::chrono::milliseconds limit = std::chrono::seconds(30));

// The descriptors a program had open as it started (after exec) and as it ended
// (at its exit, before the kernel closed them), and its exit status.
struct DescriptorsOfRun {
  std::set<int> at_start;
  std::set<int> at_exit;
  int exit_status = -1;
};

// Runs a program as run_program does, traced to see its descriptors. A sanitized
// program runs without its leak check, which cannot trace a traced process.
DescriptorsOfRun descriptors_of_run(const std::vector<std::string>& argv, int stdin_fd,
                                    int stdout_fd, int stderr_fd);

}  // namespace zodiac::test_support
