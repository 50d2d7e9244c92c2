/*
 * Runs an interactive bash on a fresh pseudo-terminal and drives it like a person at a terminal:
 * type writes to the master side, and collect appends whatever the terminal shows to screen_.
 * wait_for searches screen_ only after seen_, the end of the last match, so a test steps through
 * the dialogue in order. The constructor forks the shell as leader of its own session, with the
 * pty as its controlling terminal, and waits for its first prompt. The destructor closes the
 * master and kills and reaps the shell; session_processes reads /proc for what is left in that
 * session.
 */
#include "support/interactive_shell.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace zodiac::test_support {
namespace {

// Moves `fd` above the standard streams, closed at exec: where the caller's standard
// input is closed, openpty gives descriptor 0, which the child replaces with its own.
int above_standard_streams(int fd) {
  // F_DUPFD_CLOEXEC returns the lowest free descriptor of 3 or more. The original is closed even
  // if the move fails, and the -1 that results is checked by the caller.
  const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
  ::close(fd);
  return moved;
}

}  // namespace

InteractiveShell::InteractiveShell(const Settings& settings) {
  int keyboard = -1;
  int terminal = -1;
  // Wide enough that no line of the dialogue wraps.
  const winsize size{50, 400, 0, 0};
  if (::openpty(&keyboard, &terminal, nullptr, nullptr, &size) != 0) {
    throw std::runtime_error("openpty failed");
  }
  keyboard = above_standard_streams(keyboard);
  terminal = above_standard_streams(terminal);
  if (keyboard < 0 || terminal < 0) throw std::runtime_error("no descriptor for the terminal");
  // The master stays for the object's life. The slave is owned only for the rest of the
  // constructor, so the parent closes its copy on return or on a throw, and the child uses the
  // copy fork gives it.
  keyboard_ = Fd(keyboard);
  const Fd terminal_fd(terminal);
  termios mode{};
  ::tcgetattr(terminal, &mode);
  // IUTF8 is set on the slave side, where the line discipline's erase handling reads it.
  if (settings.iutf8) {
    mode.c_iflag |= IUTF8;
  } else {
    mode.c_iflag &= ~static_cast<tcflag_t>(IUTF8);
  }
  ::tcsetattr(terminal, TCSANOW, &mode);

  // The child's whole environment; nothing of the test's own passes to bash except the sanitizer
  // options added below. These strings must outlive env, which points into them.
  std::vector<std::string> environment{
      "LANG=" + settings.locale,
      "PATH=" + settings.program_directory + ":/usr/bin:/bin",
      "PS1=" + std::string(prompt),
      "TERM=dumb",
      "HOME=/tmp",
      "HISTFILE=/dev/null",
      "INPUTRC=/dev/null",
  };
  // A sanitized build is checked as strictly at the terminal as everywhere else.
  const char* address_options = std::getenv("ASAN_OPTIONS");
  std::string address = address_options != nullptr ? address_options : "";
  // Appended after any options the test itself runs with, and the variable is passed only when
  // there is something in it.
  if (!settings.leak_check) address += ":detect_leaks=0";
  if (!address.empty()) environment.push_back("ASAN_OPTIONS=" + address);
  if (const char* undefined = std::getenv("UBSAN_OPTIONS"); undefined != nullptr) {
    environment.push_back("UBSAN_OPTIONS=" + std::string(undefined));
  }
  // execve takes a null-terminated array of pointers to "NAME=value" strings.
  std::vector<char*> env;
  env.reserve(environment.size() + 1);
  for (const std::string& entry : environment) env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);
  // Writable arrays, since execve's argv is declared as pointers to non-const char.
  char bash[] = "/bin/bash";
  char no_rc[] = "--norc";
  char no_profile[] = "--noprofile";
  char interactive[] = "-i";
  char* argv[] = {bash, no_rc, no_profile, interactive, nullptr};

  shell_ = ::fork();
  if (shell_ < 0) throw std::runtime_error("fork failed");
  if (shell_ == 0) {
    // A session of its own, whose controlling terminal the pty becomes.
    ::setsid();
    ::ioctl(terminal, TIOCSCTTY, 0);
    // dup2 clears close-on-exec on the new descriptors, so the shell keeps the pty as 0, 1 and 2
    // after exec, while the originals, both opened with close-on-exec, are closed here.
    for (const int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      ::dup2(terminal, standard);
    }
    ::close(keyboard);
    ::close(terminal);
    // Ignored signals and the blocked mask pass through fork and exec, so they are reset to what a
    // shell would start with in a fresh terminal.
    for (const int signal : {SIGINT, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGHUP}) {
      ::signal(signal, SIG_DFL);
    }
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(argv[0], argv, env.data());
    ::_exit(127);
  }
  if (!wait_for(prompt)) throw std::runtime_error("bash showed no prompt: " + screen_);
  seen_ = 0;  // The first prompt is there for the first command to wait for too.
}

// The master is closed first, so the terminal hangs up before the kills.
InteractiveShell::~InteractiveShell() {
  keyboard_.reset();
  if (shell_ > 0) {
    // The session's every process group: the shell's and those of its jobs.
    ::kill(-shell_, SIGKILL);
    ::kill(shell_, SIGKILL);
    ::waitpid(shell_, nullptr, 0);
  }
}

void InteractiveShell::type(std::string_view keys) { write_fully(keyboard_.get(), keys); }

bool InteractiveShell::wait_for(std::string_view text, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const std::size_t found = screen_.find(text, seen_);
    if (found != std::string::npos) {
      seen_ = found + text.size();
      return true;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Gives up at the deadline, or at once after hang_up, when there is no master to read.
    if (left.count() <= 0 || keyboard_.get() < 0) return false;
    // Reads in slices of at most 100 ms, so each new chunk is searched soon after it arrives.
    collect(std::min(left, std::chrono::milliseconds(100)));
  }
}

void InteractiveShell::collect(std::chrono::milliseconds wait) {
  pollfd ready{keyboard_.get(), POLLIN, 0};
  // A timeout or a poll error leaves the screen as it is. A read that returns 0 or fails, as on a
  // pty whose slave has closed, adds nothing either.
  if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) return;
  char chunk[4096];
  const ssize_t got = ::read(keyboard_.get(), chunk, sizeof chunk);
  if (got > 0) screen_.append(chunk, static_cast<std::size_t>(got));
}

void InteractiveShell::hang_up() { keyboard_.reset(); }

std::string InteractiveShell::session_processes() const {
  std::string found;
  std::error_code error;
  // An error_code instead of an exception, so an unreadable /proc gives "none" instead of a throw;
  // a process that ends during the walk yields an empty stat line and is skipped.
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    // Only the directories named by a number are processes.
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat_file(entry.path() / "stat");
    std::string stat;
    std::getline(stat_file, stat);
    // pid (command) state ppid pgrp session ...: the command may hold spaces.
    const std::size_t command_end = stat.rfind(')');
    if (command_end == std::string::npos) continue;
    std::istringstream fields(stat.substr(command_end + 1));
    std::string state;
    long parent = 0;
    long group = 0;
    long session = 0;
    // The shell called setsid, so its session id is its own pid, and every process still in that
    // session carries that number.
    if (!(fields >> state >> parent >> group >> session) || session != shell_) continue;
    std::ifstream wchan_file(entry.path() / "wchan");
    std::string waits_in;
    std::getline(wchan_file, waits_in);
    found += stat.substr(0, command_end + 1) + " " + state + " waits in " +
             (waits_in.empty() ? "-" : waits_in) + "\n";
  }
  return found.empty() ? "none\n" : found;
}

}  // namespace zodiac::test_support
