#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

#include "support/posix_fds.h"

namespace zodiac::test_support {

// An interactive bash on a pseudo-terminal of its own, as a person has one in a
// terminal emulator: the session leader, with the terminal as its controlling
// terminal, job control, line editing and the terminal driver's usual modes (echo,
// canonical input, CR typed as a line end, LF written as CR LF). Typing goes to the
// terminal's keyboard side; what the terminal shows is collected as its screen.
class InteractiveShell {
 public:
  struct Settings {
    std::string locale;             // LANG; LC_ALL and LC_CTYPE are unset.
    bool iutf8 = true;              // Whether erase takes back whole UTF-8 characters.
    std::string program_directory;  // Searched first for commands.
    // Whether a sanitized program looks for leaks as it ends. The check stops the
    // process with ptrace, and a SIGCONT at that moment (the one the kernel sends a
    // job when its terminal's shell ends, say) cancels the stop: it then waits for ever.
    bool leak_check = true;
  };

  explicit InteractiveShell(const Settings& settings);
  ~InteractiveShell();
  InteractiveShell(const InteractiveShell&) = delete;
  InteractiveShell& operator=(const InteractiveShell&) = delete;

  // What the shell shows when it waits for a command.
  static constexpr std::string_view prompt = "<ready> ";

  // Types `keys` ("\r" for Enter, "\x03" for Ctrl-C...). The shell's line editor
  // takes all that is typed ahead of its prompt for its own, as it does for a person:
  // type a command once the prompt shows, and a program's answers once it runs.
  void type(std::string_view keys);

  // Waits until the screen shows `text` after what earlier waits found; false if it
  // does not within `limit`.
  bool wait_for(std::string_view text, std::chrono::milliseconds limit = std::chrono::seconds(20));

  // The keyboard side of the terminal, which also tells the terminal's modes.
  int keyboard() const { return keyboard_.get(); }

  // Everything the screen has shown so far.
  const std::string& screen() const { return screen_; }

  // Closes the keyboard side, as a terminal emulator does when its window is closed.
  void hang_up();

  // The processes still in the shell's session, a line each (pid, command, state and
  // what it waits in), to say what is left when a test finds a run that did not end.
  std::string session_processes() const;

 private:
  void collect(std::chrono::milliseconds wait);

  Fd keyboard_;
  pid_t shell_ = -1;
  std::string screen_;
  std::size_t seen_ = 0;
};

}  // namespace zodiac::test_support
