#pragma once

#include <signal.h>
#include <sys/time.h>

#include <functional>
#include <optional>
#include <string>

// What the tests of POSIX code use to put a process in the states that are hard to
// reach from outside: interrupted calls, refused system calls, lowered limits.
namespace zodiac::test_support {

// While it lives, interrupts the process every millisecond with a signal whose
// handler does not restart system calls, so a blocked read or write fails with EINTR.
class SignalStorm {
 public:
  SignalStorm();
  ~SignalStorm();
  SignalStorm(const SignalStorm&) = delete;
  SignalStorm& operator=(const SignalStorm&) = delete;

  // Keeps the signals off a helper thread, so that they reach the thread under test.
  static void spare_this_thread();

 private:
  struct sigaction previous_ {};
};

// Runs `body` in a forked child, whose changes to the process (a seccomp filter, a
// lower descriptor limit, closed standard streams, signal handlers) stay there, and
// returns what it gave; "<child failed>" if the child did not get to the end, or
// hung for ten seconds.
std::string in_child(const std::function<std::string()>& body);

// Makes the system call `number` fail with `error` in this process from now on; only
// where its first argument is `descriptor`, if one is given. False if it cannot.
bool refuse_system_call(long number, int error, std::optional<int> descriptor = std::nullopt);

// Has the kernel kill this process, and what it execs, at any call that would change
// a terminal's settings (ioctl TCSETS and its kin, which tcsetattr makes). False if it
// cannot.
bool forbid_terminal_settings();

// Why this process cannot have its system calls filtered (seccomp), which the two
// above need, where the tests run under an emulator that lacks it (qemu-user 7.2);
// nullopt where it can, and always on a machine of the tests' own architecture,
// where a missing filter is a fault for the test to report.
std::optional<std::string> seccomp_unavailable();

// The descriptor that the next pipe or open call will get.
int next_descriptor();

}  // namespace zodiac::test_support
