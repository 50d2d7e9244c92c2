/*
 * Tools for putting code under stress in a test: SignalStorm interrupts the process with SIGALRM
 * every millisecond, in_child runs a body in a forked child and returns what it printed, and the
 * seccomp helpers make chosen system calls fail or kill the process. A seccomp filter stays on a
 * process for the rest of its life, so seccomp_unavailable probes for it inside in_child.
 * next_descriptor gives the number the next descriptor opened will get.
 */
#include "support/posix_harness.h"

#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <vector>

#include "support/posix_fds.h"

namespace zodiac::test_support {

SignalStorm::SignalStorm() {
  struct sigaction interrupt {};
  // sa_flags stays 0, so without SA_RESTART a blocking system call the signal interrupts fails
  // with EINTR instead of restarting.
  interrupt.sa_handler = [](int) {};
  ::sigaction(SIGALRM, &interrupt, &previous_);
  // A first alarm after 1000 microseconds, then one every 1000 microseconds.
  const itimerval every_millisecond{{0, 1000}, {0, 1000}};
  ::setitimer(ITIMER_REAL, &every_millisecond, nullptr);
}

SignalStorm::~SignalStorm() {
  // The timer stops before the old handler comes back, so no alarm after that point reaches it.
  const itimerval stop{};
  ::setitimer(ITIMER_REAL, &stop, nullptr);
  ::sigaction(SIGALRM, &previous_, nullptr);
}

void SignalStorm::spare_this_thread() {
  sigset_t alarm;
  sigemptyset(&alarm);
  // Blocked only in the calling thread, so the process-wide alarms go to the test's other threads.
  sigaddset(&alarm, SIGALRM);
  ::pthread_sigmask(SIG_BLOCK, &alarm, nullptr);
}

std::string in_child(const std::function<std::string()>& body) {
  Pipe result = make_pipe();
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(10);
    const std::string said = body();
    write_fully(result.write.get(), said);
    ::_exit(0);
  }
  // The parent closes its write end, so the read below sees end of input once the child has exited
  // and its copy is closed.
  result.write.reset();
  const std::string said = read_available(result.read.get(), -1);  // Until the child ends.
  int status = 0;
  ::waitpid(child, &status, 0);
  // Any exit other than a normal exit with status 0, such as a signal, gives "<child failed>"
  // instead of what was said.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "<child failed>";
}

bool refuse_system_call(long number, int error, std::optional<int> descriptor) {
  const auto refused = static_cast<unsigned>(number);
  // Without a descriptor the program is: load nr, jump over the errno return to ALLOW unless nr
  // matches, return the errno, ALLOW. With one, a load of the first argument and a second test
  // come between, so a mismatch on nr skips three instructions.
  const auto to_allow = static_cast<unsigned char>(descriptor ? 3 : 1);
  std::vector<sock_filter> rules{
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, refused, 0, to_allow),
  };
  if (descriptor) {
    // The low half of the first argument, on a little-endian machine.
    rules.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args)));
    rules.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(*descriptor), 0, 1));
  }
  rules.push_back(BPF_STMT(BPF_RET | BPF_K,
                           SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)));
  rules.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog program{static_cast<unsigned short>(rules.size()), rules.data()};
  // PR_SET_NO_NEW_PRIVS lets a process without privileges set a filter; both calls must succeed,
  // and the filter then applies to this process and any it forks.
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

bool forbid_terminal_settings() {
  // The termios2 forms, whose struct the kernel's headers declare against the C
  // library's termios: 44 bytes on Linux.
  using termios2_bytes = char[44];
  const unsigned requests[] = {TCSETS,
                               TCSETSW,
                               TCSETSF,
                               _IOW('T', 0x2B, termios2_bytes),
                               _IOW('T', 0x2C, termios2_bytes),
                               _IOW('T', 0x2D, termios2_bytes)};
  // The six requests, each tested in turn. A mismatch on the system call number skips the argument
  // load and all six tests, count + 1 instructions, straight to ALLOW.
  constexpr auto count = static_cast<unsigned char>(std::size(requests));
  std::vector<sock_filter> rules{
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_ioctl, 0, count + 1),
      // The low half of the request, on a little-endian machine.
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args) + sizeof(__u64)),
  };
  for (unsigned at = 0; at < count; ++at) {
    rules.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, requests[at],
                             static_cast<unsigned char>(count - at), 0));
  }
  rules.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  // A matching ioctl ends the whole process, not just its thread, and the call never happens.
  rules.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
  const sock_fprog program{static_cast<unsigned short>(rules.size()), rules.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Outside an emulated build this always returns nullopt without probing.
std::optional<std::string> seccomp_unavailable() {
#ifdef ZODIAC_TESTS_EMULATED
  // A filter that allows everything, set in a child so that none stays here.
  const std::string said = in_child([] {
    sock_filter allow = BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    const sock_fprog program{1, &allow};
    const bool set = ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                     ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
    return set ? std::string() : std::string(std::strerror(errno));
  });
  // Both a prctl error message and "<child failed>" are non-empty, so either one makes seccomp
  // count as unavailable.
  if (!said.empty()) {
    return "needs seccomp, which the emulator the tests run under lacks (prctl: " + said + ")";
  }
#endif
  return std::nullopt;
}

int next_descriptor() {
  // F_DUPFD gives the lowest free number of 3 or more; closing it again leaves the table as it
  // was. If descriptor 0 is not open, the duplicate fails and -1 is returned.
  const int probe = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
  ::close(probe);
  return probe;
}

}  // namespace zodiac::test_support
