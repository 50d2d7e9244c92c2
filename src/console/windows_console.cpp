// The console on Windows, through the Win32 handles themselves: no C runtime
// stream sits in between, so nothing translates line ends. Files and pipes get the
// GBK bytes as they are, in both directions. A console gets the same text as
// characters: it is written and read in UTF-16, which the program converts from and
// to GBK (code page 936) itself, so the dialogue reads the same and the answers
// arrive as the same GBK bytes whatever code page the console is set to. The
// console's code pages are the user's and are never changed.
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "console/console.h"
#include "console/console_read.h"
#include "console/encodings.h"
#include "console/line_reader.h"
#include "console/peeking_source.h"

namespace zodiac {
namespace {

constexpr UINT gbk_code_page = 936;

bool is_console(HANDLE handle) {
  DWORD mode = 0;
  return ::GetConsoleMode(handle, &mode) != 0;
}

// Set once Ctrl+C or Ctrl+Break has reached the program.
HANDLE interrupt_seen = nullptr;

BOOL WINAPI note_interrupt(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) ::SetEvent(interrupt_seen);
  return FALSE;  // The system's own handler then ends the process, as any console program's.
}

InputKind classify_input(HANDLE handle) {
  if (is_console(handle)) return InputKind::Terminal;
  switch (::GetFileType(handle)) {
    case FILE_TYPE_DISK:
      return InputKind::Seekable;
    case FILE_TYPE_PIPE:
      return InputKind::Pipe;
    default:
      return InputKind::Stream;  // NUL, serial ports.
  }
}

// The console primitives (console_read.h) of a console input handle: read in UTF-16,
// converted to GBK; a character that GBK lacks becomes '?'.
class HandleConsole {
 public:
  void start(HANDLE handle);
  bool line_input() const { return line_input_; }
  ConsoleReadResult read(std::span<wchar_t> into);
  void await_interrupt();
  std::size_t to_gbk(std::wstring_view units, std::span<char> into);

 private:
  HANDLE handle_ = nullptr;
  bool line_input_ = false;
};

// Notes how the console hands over what is typed, and has Ctrl+C reported to its
// reads. The console's modes stay as they are.
void HandleConsole::start(HANDLE handle) {
  handle_ = handle;
  DWORD mode = 0;
  ::GetConsoleMode(handle_, &mode);
  line_input_ = (mode & ENABLE_LINE_INPUT) != 0;
  interrupt_seen = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (interrupt_seen != nullptr) ::SetConsoleCtrlHandler(note_interrupt, TRUE);
}

ConsoleReadResult HandleConsole::read(std::span<wchar_t> into) {
  DWORD got = 0;
  const bool succeeded =
      ::ReadConsoleW(handle_, into.data(), static_cast<DWORD>(into.size()), &got, nullptr) != 0;
  return {succeeded, got, !succeeded && ::GetLastError() == ERROR_OPERATION_ABORTED};
}

// Ctrl+C cut a read short, and the control handler, in a thread of its own, is about
// to end the process: it does so here, before the dialogue writes anything more.
// Where Ctrl+C is ignored (a parent may ask for that), no handler runs, and the read
// is made again.
void HandleConsole::await_interrupt() {
  if (::WaitForSingleObject(interrupt_seen, 2000) == WAIT_OBJECT_0) {
    ::ExitProcess(static_cast<UINT>(STATUS_CONTROL_C_EXIT));
  }
}

std::size_t HandleConsole::to_gbk(std::wstring_view units, std::span<char> into) {
  const int bytes =
      ::WideCharToMultiByte(gbk_code_page, 0, units.data(), static_cast<int>(units.size()),
                            into.data(), static_cast<int>(into.size()), nullptr, nullptr);
  return bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
}

// The input primitives (peeking_source.h) of the standard input handle: a disk file
// whose file pointer is moved back, a Windows pipe looked into with PeekNamedPipe, a
// console read through ConsoleReader.
class HandleInput {
 public:
  void start();
  InputKind classify() const { return kind_; }
  std::size_t read(std::span<char> into);
  void give_back(std::size_t count);
  Look look(std::span<char> into);
  void discard(std::size_t count, std::span<char> scratch);
  std::size_t read_from_terminal(std::span<char> into) { return console_.read(into); }

 private:
  bool read_file(std::span<char> into, DWORD& got);
  std::size_t read_from_pipe(std::span<char> into);

  HANDLE handle_ = nullptr;
  // No standard input: every read fails, which ends the input.
  InputKind kind_ = InputKind::Stream;
  ConsoleReader<HandleConsole> console_;
};

// Decides, once, what standard input is, and sets a console up to be read.
void HandleInput::start() {
  handle_ = ::GetStdHandle(STD_INPUT_HANDLE);
  if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) return;
  kind_ = classify_input(handle_);
  if (kind_ == InputKind::Terminal) console_.console().start(handle_);
}

// Reads into `into`, how many bytes in `got`; false where the read failed. A message
// of a message-mode pipe that is longer than the read fails it with ERROR_MORE_DATA,
// having read its first bytes: the rest is read next, so that is a read like any other.
bool HandleInput::read_file(std::span<char> into, DWORD& got) {
  return ::ReadFile(handle_, into.data(), static_cast<DWORD>(into.size()), &got, nullptr) ||
         ::GetLastError() == ERROR_MORE_DATA;
}

// Reads at most `into.size()` bytes; 0 at the end of input and on any failure, which
// for this program also ends the input.
std::size_t HandleInput::read(std::span<char> into) {
  DWORD got = 0;
  return read_file(into, got) ? got : 0;
}

// Reads at most `into.size()` bytes of a pipe, waiting for them; 0 at the end of
// input. A pipe ends only by failing (ERROR_BROKEN_PIPE once the writer is gone): a
// read that succeeds with nothing took an empty message, or a write of nothing, and
// the input goes on after it.
std::size_t HandleInput::read_from_pipe(std::span<char> into) {
  DWORD got = 0;
  while (read_file(into, got)) {
    if (got > 0) return got;
  }
  return 0;
}

void HandleInput::give_back(std::size_t count) {
  LARGE_INTEGER back{};
  back.QuadPart = -static_cast<LONGLONG>(count);
  ::SetFilePointerEx(handle_, back, nullptr, FILE_CURRENT);
}

// Shows what the pipe holds without taking it: of a message-mode pipe, what is left
// of its next message. A pipe that shows nothing yet (or an empty message) is waited
// on by reading its next byte, which is then shown as already taken.
Look HandleInput::look(std::span<char> into) {
  DWORD seen = 0;
  if (::PeekNamedPipe(handle_, into.data(), static_cast<DWORD>(into.size()), &seen, nullptr,
                      nullptr)) {
    if (seen > 0) return {seen, Look::Unread};
    return {read_from_pipe(into.first(1)), Look::Taken};
  }
  // The writer gone and the pipe emptied: the end of input.
  if (::GetLastError() == ERROR_BROKEN_PIPE) return {0, Look::Unread};
  // A pipe that cannot be looked into, such as a Unix pipe under Wine
  // (ERROR_NOT_SUPPORTED): it still holds the input.
  return {0, Look::Refused};
}

// Takes `count` bytes that look has shown; they are there, so nothing waits. A
// message read in part keeps its rest, and the messages after it, for the next read.
void HandleInput::discard(std::size_t count, std::span<char> scratch) {
  while (count > 0) {
    const std::size_t got = read_from_pipe(scratch.first(std::min(count, scratch.size())));
    if (got == 0) return;
    count -= got;
  }
}

constinit PeekingSource standard_input{HandleInput()};
constinit LineReader<PeekingSource<HandleInput>> standard_input_lines{standard_input};

// Writes the GBK `text` to a console as UTF-16, converted a piece at a time. True when
// all of it was written.
bool write_console(HANDLE console, std::string_view text) {
  std::array<wchar_t, 512> wide;
  return for_each_gbk_piece(text, wide.size(), [&](std::string_view piece) {
    const int units =
        ::MultiByteToWideChar(gbk_code_page, 0, piece.data(), static_cast<int>(piece.size()),
                              wide.data(), static_cast<int>(wide.size()));
    if (units <= 0) return false;
    for (int written = 0; written < units;) {
      DWORD put = 0;
      if (!::WriteConsoleW(console, wide.data() + written, static_cast<DWORD>(units - written),
                           &put, nullptr) ||
          put == 0) {
        return false;
      }
      written += static_cast<int>(put);
    }
    return true;
  });
}

// Standard output, and whether it is a console (console_start).
HANDLE output = nullptr;
bool output_is_console = false;

// Writes all of `bytes` to a file or a pipe; true when every byte was written.
bool write_file(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD put = 0;
    if (!::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr) ||
        put == 0) {
      return false;
    }
    bytes.remove_prefix(put);
  }
  return true;
}

// The GBK `text` on standard output: as characters at a console, as bytes elsewhere.
bool write_output(std::string_view text) {
  return output_is_console ? write_console(output, text) : write_file(output, text);
}

}  // namespace

void console_start() {
  output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  output_is_console = is_console(output);
  standard_input.io().start();
}

// The dialogue goes on whether or not its output can be written.
void console_write(Text text) { write_output(text.gbk); }

// A Windows console shows the characters whatever its code page; files and pipes
// get GBK, as the dialogue's.
bool console_write_in_locale(Text text) { return write_output(text.gbk); }

void console_report_write_error() {
  write_file(::GetStdHandle(STD_ERROR_HANDLE), "zodiac: write error\n");
}

std::optional<ConsoleLine> console_read_line() { return standard_input_lines.read_line(); }

// A handle opens nothing to read ahead.
void console_finish() {}

}  // namespace zodiac
