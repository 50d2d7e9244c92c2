/*
 * Starts programs for tests as forked children with chosen standard descriptors, reading /proc for
 * descriptor lists. ChildProcess forks and execs in its constructor; wait polls until the child
 * ends or a time limit passes and reports exit status, signal, peak memory and CPU time. The
 * destructor kills and reaps a child that wait did not collect. run_program joins construction and
 * wait, while descriptors_of_run traces the child with ptrace to list its open descriptors right
 * after exec and just before it exits.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <thread>

namespace zodiac::test_support {
namespace {

// Makes `fd` the descriptor `target` in the child, or closes `target` for -1.
void place(int fd, int target) {
  if (fd < 0) {
    ::close(target);
  } else if (fd == target) {
    ::fcntl(fd, F_SETFD, 0);  // Keep it open across exec.
  } else {
    ::dup2(fd, target);
  }
}

// In a forked child: puts the descriptors in place and execs `argv`.
[[noreturn]] void exec_child(const std::vector<std::string>& argv, int stdin_fd, int stdout_fd,
                             int stderr_fd) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  // The pointers into `argv` stay valid because the child only execs or exits after this.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  // Error and output first: standard input may be a descriptor that they replace.
  const int input =
      stdin_fd == STDOUT_FILENO || stdin_fd == STDERR_FILENO ? ::dup(stdin_fd) : stdin_fd;
  // Passing shared_stderr leaves the child's inherited standard error as it is.
  if (stderr_fd != shared_stderr) place(stderr_fd, STDERR_FILENO);
  place(stdout_fd, STDOUT_FILENO);
  place(input, STDIN_FILENO);
  ::signal(SIGPIPE, SIG_DFL);
  ::execv(args[0], args.data());
  ::_exit(127);
}

// The descriptors that process `pid` has open.
std::set<int> open_descriptors(pid_t pid) {
  std::set<int> open;
  std::error_code error;
  const std::filesystem::path folder = "/proc/" + std::to_string(pid) + "/fd";
  // The error_code form gives an empty set, not an exception, when /proc has no such folder.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    open.insert(std::stoi(entry.path().filename().string()));
  }
  return open;
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv, int stdin_fd, int stdout_fd,
                           int stderr_fd) {
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The child never returns from exec_child, so only the parent keeps pid_.
  if (pid_ == 0) exec_child(argv, stdin_fd, stdout_fd, stderr_fd);
}

DescriptorsOfRun descriptors_of_run(const std::vector<std::string>& argv, int stdin_fd,
                                    int stdout_fd, int stderr_fd) {
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  // Keeps any sanitizer options already set and turns LeakSanitizer off in the child.
  const std::string address =
      std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0";
  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    ::setenv("ASAN_OPTIONS", address.c_str(), 1);
    ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
    exec_child(argv, stdin_fd, stdout_fd, stderr_fd);
  }
  // If the child never reaches its exec stop, both sets stay empty and exit_status keeps its
  // default.
  DescriptorsOfRun run;
  int status = 0;
  // Stopped by the SIGTRAP of its exec.
  if (::waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) return run;
  // At the exec stop the new program has run no code yet, so these are the descriptors it
  // inherited.
  run.at_start = open_descriptors(child);
  ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACEEXIT);
  ::ptrace(PTRACE_CONT, child, nullptr, nullptr);
  while (::waitpid(child, &status, 0) == child) {
    if (WIFEXITED(status)) {
      run.exit_status = WEXITSTATUS(status);
      break;
    }
    if (WIFSIGNALED(status)) break;
    if (!WIFSTOPPED(status)) continue;
    long signal = 0;
    // PTRACE_O_TRACEEXIT makes this stop come just before the child exits, while its descriptors
    // are still open; any other stop carries a signal meant for the child.
    if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
      run.at_exit = open_descriptors(child);
    } else {
      signal = WSTOPSIG(status);  // Passed on as it came.
    }
    ::ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void*>(signal));
  }
  return run;
}

ChildProcess::~ChildProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

Outcome ChildProcess::wait(std::chrono::milliseconds limit) {
  Outcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  rusage usage{};
  for (;;) {
    // wait4 returns 0 while the child still runs; an EINTR failure is simply retried on the next
    // pass.
    const pid_t ended = ::wait4(pid_, &status, WNOHANG, &usage);
    if (ended == pid_) break;
    if (ended < 0 && errno != EINTR) throw std::runtime_error("wait4 failed");
    // On timeout the child is killed and reaped, so its usage is still filled in.
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::wait4(pid_, &status, 0, &usage);
      outcome.timed_out = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // Marks the child as collected, so the destructor does not signal a pid that may have been
  // reused.
  pid_ = -1;
  if (WIFEXITED(status)) outcome.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  outcome.peak_memory_kib = usage.ru_maxrss;
  // CPU time adds user and system time; 1 s and 250,000 µs give 1.25.
  for (const timeval& spent : {usage.ru_utime, usage.ru_stime}) {
    outcome.cpu_seconds +=
        static_cast<double>(spent.tv_sec) + static_cast<double>(spent.tv_usec) / 1e6;
  }
  return outcome;
}

Outcome run_program(const std::vector<std::string>& argv, int stdin_fd, int stdout_fd,
                    int stderr_fd, std::chrono::milliseconds limit) {
  // After wait the temporary's destructor finds pid_ at -1 and does nothing; if wait throws, the
  // destructor kills the child.
  return ChildProcess(argv, stdin_fd, stdout_fd, stderr_fd).wait(limit);
}

}  // namespace zodiac::test_support
