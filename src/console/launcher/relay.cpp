#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "console/launcher/gbk_codec.h"
#include "console/launcher/launcher.h"

namespace zodiac::launcher {
namespace {

// Bytes moved per read. Input is read only once the program has taken what came
// before, so a long line never piles up here.
constexpr std::size_t chunk = 64 * 1024;

int signal_pipe = -1;

// Passed on to the program (the first four), or acted on here.
constexpr int noted_signals[] = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGWINCH, SIGCONT};

// Signals are taken through a pipe, so that the one loop sees them between reads.
void note_signal(int number) {
  const int saved = errno;
  const char byte = static_cast<char>(number);
  [[maybe_unused]] const ssize_t put = ::write(signal_pipe, &byte, 1);
  errno = saved;
}

bool write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Writes what it can of `pending` without waiting, and drops that from it; false
// once the reader has gone.
bool write_some(int fd, std::string_view& pending) {
  const ssize_t put = ::write(fd, pending.data(), pending.size());
  if (put > 0) pending.remove_prefix(static_cast<std::size_t>(put));
  return put >= 0 || errno == EINTR || errno == EAGAIN;
}

// The program's terminal erases a byte per erase key, and shows a space for each;
// a Chinese character is two bytes in GBK and two columns on the screen. So that
// one press takes back one character, an erase after a two-byte character is sent
// twice. Follows the line being typed as the program's terminal edits it.
class LineEditing {
 public:
  explicit LineEditing(const termios& mode) : mode_(mode) {}

  // The most bytes that `widen_erases` writes for `size` bytes.
  static constexpr std::size_t most_for(std::size_t size) { return 2 * size; }

  // Writes `gbk` to `out` as the program's terminal must receive it; returns how
  // many bytes it wrote.
  std::size_t widen_erases(std::string_view gbk, char* out) {
    char* const start = out;
    const bool canonical = (mode_.c_lflag & ICANON) != 0;
    for (std::size_t at = 0; at < gbk.size(); ++at) {
      const auto byte = static_cast<unsigned char>(gbk[at]);
      *out++ = gbk[at];
      if (!canonical) continue;
      if (literal_next_) {
        literal_next_ = false;
        push(1);
      } else if (byte >= 0x80 && at + 1 < gbk.size()) {
        *out++ = gbk[++at];  // The converter's output never splits a character.
        push(2);
      } else if (is(byte, VERASE)) {
        if (typed_ > 0 && widths_[typed_ - 1] == 2) *out++ = gbk[at];
        if (typed_ > 0) --typed_;
      } else if ((mode_.c_lflag & IEXTEN) != 0 && is(byte, VLNEXT)) {
        literal_next_ = true;
      } else if (byte == '\n' || (byte == '\r' && (mode_.c_iflag & ICRNL) != 0) ||
                 is(byte, VKILL) || is(byte, VEOF) || is(byte, VEOL) || is(byte, VEOL2) ||
                 ((mode_.c_lflag & IEXTEN) != 0 && is(byte, VWERASE))) {
        typed_ = 0;  // A new line, or one whose erasing this does not follow.
      } else {
        push(1);
      }
    }
    return static_cast<std::size_t>(out - start);
  }

 private:
  bool is(unsigned char byte, int control) const {
    return mode_.c_cc[control] != _POSIX_VDISABLE && byte == mode_.c_cc[control];
  }

  // A terminal keeps no more of a line than this; what it drops is not followed.
  void push(unsigned char width) {
    if (typed_ < widths_.size()) widths_[typed_++] = width;
  }

  termios mode_;
  std::array<unsigned char, 4096> widths_{};
  std::size_t typed_ = 0;
  bool literal_next_ = false;
};

// A regular file as standard input: what the program has not taken of it is left
// for the next reader, as the program leaves it when it reads the file itself.
// The program takes whole lines, and a line end is one byte in GBK and in UTF-8,
// so the lines it left are told by the line ends in the GBK it left unread.
class HandBack {
 public:
  explicit HandBack(int fd) : fd_(fd) {
    struct stat file {};
    if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode)) start_ = ::lseek(fd, 0, SEEK_CUR);
  }

  bool possible() const { return start_ >= 0; }

  // Once the program has ended, leaving `unread` line ends in what it did not take
  // (none, when it took everything): puts the file's offset just past the last
  // line it took.
  void hand_back(std::size_t unread, bool anything_unread) const {
    if (!possible() || !anything_unread) return;
    const off_t end = ::lseek(fd_, 0, SEEK_CUR);
    if (end < 0) return;
    // Back from where reading stopped, past the line ends it left, to the one
    // that ended the last line it took.
    std::size_t to_pass = unread + 1;
    off_t at = end;
    char block[4096];
    while (at > start_) {
      const off_t from = std::max(start_, at - static_cast<off_t>(sizeof block));
      const ssize_t got = ::pread(fd_, block, static_cast<std::size_t>(at - from), from);
      if (got != at - from) return;
      for (ssize_t i = got - 1; i >= 0; --i) {
        if (block[i] == '\n' && --to_pass == 0) {
          ::lseek(fd_, from + i + 1, SEEK_SET);
          return;
        }
      }
      at = from;
    }
    ::lseek(fd_, start_, SEEK_SET);  // It took no whole line.
  }

 private:
  int fd_;
  off_t start_ = -1;
};

std::size_t count_line_ends(std::string_view bytes) {
  return static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), '\n'));
}

void copy_window_size(int from, int to) {
  winsize size{};
  if (::ioctl(from, TIOCGWINSZ, &size) == 0) ::ioctl(to, TIOCSWINSZ, &size);
}

// Ends this process as `number` ended the program, so that whoever waits for it
// (a shell: 130 after Ctrl-C) sees the same; without leaving a core of its own.
[[noreturn]] void end_by_signal(int number) {
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  ::signal(number, SIG_DFL);
  sigset_t just_this;
  sigemptyset(&just_this);
  sigaddset(&just_this, number);
  ::sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
  ::raise(number);
  std::_Exit(128 + number);
}

// In the child: becomes the program, on the pseudo-terminal `slave_name`.
[[noreturn]] void start_program(const char* program, char* const argv[], const char* slave_name,
                                const termios* mode, const struct sigaction* pipe_disposition,
                                int input, int report) {
  // As it would have found them: what was ignored stays ignored.
  for (const int number : noted_signals) {
    struct sigaction now {};
    if (::sigaction(number, nullptr, &now) == 0 && now.sa_handler == note_signal) {
      ::signal(number, SIG_DFL);
    }
  }
  ::sigaction(SIGPIPE, pipe_disposition, nullptr);
  ::setsid();
  const int slave = ::open(slave_name, O_RDWR);  // Its controlling terminal, as a session leader.
  if (slave >= 0) {
    ::ioctl(slave, TIOCSCTTY, 0);
    if (mode != nullptr) {
      termios gbk_mode = *mode;
      gbk_mode.c_iflag &= ~static_cast<tcflag_t>(IUTF8);  // It reads GBK, not UTF-8.
      ::tcsetattr(slave, TCSANOW, &gbk_mode);
    }
    copy_window_size(STDOUT_FILENO, slave);
    ::dup2(input >= 0 ? input : slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    if (slave > STDERR_FILENO) ::close(slave);
    if (input > STDERR_FILENO) ::close(input);
    ::execv(program, argv);
  }
  const int error = errno;
  [[maybe_unused]] const ssize_t put = ::write(report, &error, sizeof error);
  ::_exit(127);
}

void say(const char* what) { std::fprintf(stderr, "zodiac: %s: %s\n", what, std::strerror(errno)); }

}  // namespace

int cannot_start(const char* program, int error) {
  std::fprintf(stderr, "zodiac: cannot start %s: %s\n", program, std::strerror(error));
  return error == ENOENT ? 127 : 126;
}

int relay(const char* program, char* const argv[]) {
  // A closed standard input or error would lend its number to a descriptor opened
  // here, which would then be read as input or written with messages.
  if (::fcntl(STDIN_FILENO, F_GETFD) < 0) ::open("/dev/null", O_RDONLY);
  if (::fcntl(STDERR_FILENO, F_GETFD) < 0) ::open("/dev/null", O_WRONLY);
  const bool typed = ::isatty(STDIN_FILENO) != 0;
  termios user_mode{};
  const bool have_mode = ::tcgetattr(typed ? STDIN_FILENO : STDOUT_FILENO, &user_mode) == 0;

  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  const char* slave_name = nullptr;
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0 ||
      (slave_name = ::ptsname(master)) == nullptr) {
    // Without a terminal of its own, the program can still run, though unreadably.
    say("no pseudo-terminal to show the dialogue in UTF-8");
    ::execv(program, argv);
    return cannot_start(program, errno);
  }
  int input[2] = {-1, -1};
  int signals[2];
  int report[2];
  if ((!typed && ::pipe2(input, O_CLOEXEC) != 0) || ::pipe2(signals, O_CLOEXEC | O_NONBLOCK) != 0 ||
      ::pipe2(report, O_CLOEXEC) != 0) {
    say("pipe");
    return 126;
  }
  signal_pipe = signals[1];
  struct sigaction noted {};
  noted.sa_handler = note_signal;
  sigemptyset(&noted.sa_mask);
  for (const int number : noted_signals) {
    // A signal that whoever started it ignores is ignored by the program too.
    struct sigaction before {};
    if (::sigaction(number, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) {
      ::sigaction(number, &noted, nullptr);
    }
  }
  struct sigaction ignored {};
  ignored.sa_handler = SIG_IGN;
  struct sigaction pipe_disposition {};
  ::sigaction(SIGPIPE, &ignored, &pipe_disposition);  // A program gone shows as EPIPE.

  const pid_t child = ::fork();
  if (child < 0) {
    say("fork");
    return 126;
  }
  if (child == 0) {
    start_program(program, argv, slave_name, have_mode ? &user_mode : nullptr, &pipe_disposition,
                  input[0], report[1]);
  }
  ::close(report[1]);
  // Kept where the file's unread part is to be handed back: what the program
  // leaves in its pipe is read from it at the end.
  const HandBack file(STDIN_FILENO);
  if (input[0] >= 0 && !(file.possible() && !typed)) {
    ::close(input[0]);
    input[0] = -1;
  }
  int error = 0;
  ssize_t got;
  while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(report[0]);
  if (got == sizeof error) {
    ::waitpid(child, nullptr, 0);
    return cannot_start(program, error);
  }

  // The user's terminal passes every key on; the program's own terminal, in the
  // user's modes, edits the line, echoes and turns Ctrl-C into SIGINT.
  termios raw = user_mode;
  ::cfmakeraw(&raw);
  if (typed && have_mode) ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  const int to_program = typed ? master : input[1];
  ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
  if (!typed) ::fcntl(input[1], F_SETFL, ::fcntl(input[1], F_GETFL) | O_NONBLOCK);
  if (input[0] >= 0) ::fcntl(input[0], F_SETFL, ::fcntl(input[0], F_GETFL) | O_NONBLOCK);

  GbkToUtf8 shown;
  Utf8ToGbk handed;
  LineEditing editing(user_mode);
  // In static storage: a run that does not relay never touches their pages.
  static char read_buffer[chunk];
  static char converted[Utf8ToGbk::most_for(chunk)];
  static char input_buffer[LineEditing::most_for(Utf8ToGbk::most_for(chunk))];
  static char screen[GbkToUtf8::most_for(chunk)];
  std::string_view pending;  // GBK for the program's input, in input_buffer.
  bool reading = true;
  bool program_writes = true;
  bool program_reads = true;
  while (program_writes) {
    pollfd watch[4] = {
        {master, POLLIN, 0},
        {reading && pending.empty() ? STDIN_FILENO : -1, POLLIN, 0},
        {program_reads && !pending.empty() ? to_program : -1, POLLOUT, 0},
        {signals[0], POLLIN, 0},
    };
    // Its input and output may be the same descriptor: one entry asks for both.
    if (typed && watch[2].fd >= 0) {
      watch[0].events |= POLLOUT;
      watch[2].fd = -1;
    }
    if (::poll(watch, 4, -1) < 0) {
      if (errno == EINTR) continue;
      say("poll");
      break;
    }
    if (watch[3].revents != 0) {
      char numbers[16];
      const ssize_t count = ::read(signals[0], numbers, sizeof numbers);
      for (ssize_t i = 0; i < count; ++i) {
        if (numbers[i] == SIGWINCH) {
          copy_window_size(STDOUT_FILENO, master);  // Its terminal tells it with SIGWINCH.
        } else if (numbers[i] == SIGCONT) {
          // Stopped from outside, and perhaps given the shell's modes meanwhile.
          if (typed && have_mode) ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
        } else {
          ::kill(child, numbers[i]);
        }
      }
    }
    if ((watch[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t count = ::read(master, read_buffer, sizeof read_buffer);
      if (count > 0) {
        write_all(STDOUT_FILENO,
                  {screen, shown.convert({read_buffer, static_cast<std::size_t>(count)}, screen)});
      } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        program_writes = false;  // EIO: every holder of its terminal has closed it.
      }
    }
    if ((watch[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t count = ::read(STDIN_FILENO, read_buffer, sizeof read_buffer);
      std::size_t size = 0;
      if (count > 0) {
        size = handed.convert({read_buffer, static_cast<std::size_t>(count)}, converted);
      } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
        reading = false;
        size = handed.finish(converted);
      }
      if (typed)
        size = editing.widen_erases({converted, size}, input_buffer);
      else
        std::memcpy(input_buffer, converted, size);
      pending = {input_buffer, size};
    }
    if (((watch[0].revents | watch[2].revents) & (POLLOUT | POLLERR)) != 0 &&
        !write_some(to_program, pending)) {
      program_reads = false;
      pending = {};
    }
    if (!typed && input[1] >= 0 && ((!reading && pending.empty()) || !program_reads)) {
      ::close(input[1]);  // The end of its input.
      input[1] = -1;
      reading = false;
    }
  }
  write_all(STDOUT_FILENO, {screen, shown.finish(screen)});
  if (input[0] >= 0) {
    // What the program left: what was still to be written, and what its pipe holds.
    std::size_t unread = count_line_ends(pending);
    bool anything_unread = !pending.empty();
    ssize_t count;
    while ((count = ::read(input[0], read_buffer, sizeof read_buffer)) > 0) {
      unread += count_line_ends({read_buffer, static_cast<std::size_t>(count)});
      anything_unread = true;
    }
    file.hand_back(unread, anything_unread);
  }

  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (typed && have_mode) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &user_mode);
  if (WIFSIGNALED(status)) end_by_signal(WTERMSIG(status));
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace zodiac::launcher
