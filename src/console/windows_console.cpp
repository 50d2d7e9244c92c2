// The console on Windows, through the Win32 handles themselves: no C runtime
// stream sits in between, so nothing translates line ends and every byte of
// GBK goes through as it is, in both directions.
#include <windows.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "console/console.h"
#include "console/line_reader.h"

namespace zodiac {
namespace {

// Standard input as a line_reader Source. The end of input is final.
class StandardInput {
 public:
  std::string_view peek();
  void consume(std::size_t count);

 private:
  // How the handle lets a reader see what comes next without taking more than a line.
  enum class Kind {
    Unknown,
    Disk,     // Read a block, then move the file pointer back to just past the line.
    Pipe,     // PeekNamedPipe shows what the pipe holds; only the line is then read.
    Console,  // A console in line input mode: a read returns at most one line.
    Stream,   // Anything else (NUL, serial ports, Unix pipes under Wine): a byte per read.
  };

  Kind classify() const;
  std::size_t read_some(std::size_t size);

  HANDLE handle_ = nullptr;
  Kind kind_ = Kind::Unknown;
  bool ended_ = false;
  std::size_t shown_ = 0;
  bool shown_taken_ = false;  // Whether the bytes shown were already read off the handle.
  std::array<char, 64 * 1024> buffer_{};
};

StandardInput::Kind StandardInput::classify() const {
  switch (::GetFileType(handle_)) {
    case FILE_TYPE_DISK:
      return Kind::Disk;
    case FILE_TYPE_PIPE:
      return Kind::Pipe;
    case FILE_TYPE_CHAR: {
      DWORD mode = 0;
      const bool line_input = ::GetConsoleMode(handle_, &mode) && (mode & ENABLE_LINE_INPUT) != 0;
      return line_input ? Kind::Console : Kind::Stream;
    }
    default:
      return Kind::Stream;
  }
}

// Reads at most `size` bytes into the buffer; 0 at the end of input and on any
// failure, which for this program also ends the input.
std::size_t StandardInput::read_some(std::size_t size) {
  DWORD got = 0;
  if (!::ReadFile(handle_, buffer_.data(), static_cast<DWORD>(size), &got, nullptr)) return 0;
  return got;
}

std::string_view StandardInput::peek() {
  if (ended_) return {};
  if (kind_ == Kind::Unknown) {
    handle_ = ::GetStdHandle(STD_INPUT_HANDLE);
    if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) {
      ended_ = true;
      return {};
    }
    kind_ = classify();
  }
  shown_ = 0;
  shown_taken_ = true;
  if (kind_ == Kind::Pipe) {
    DWORD seen = 0;
    DWORD available = 0;
    if (::PeekNamedPipe(handle_, buffer_.data(), static_cast<DWORD>(buffer_.size()), &seen,
                        &available, nullptr)) {
      if (seen > 0) {
        shown_ = seen;
        shown_taken_ = false;
      } else {
        // Nothing there yet: wait for the next byte by reading it.
        shown_ = read_some(1);
      }
    } else if (::GetLastError() != ERROR_BROKEN_PIPE) {
      // Not the writer gone and the pipe emptied, but a pipe that cannot be looked
      // into, such as a Unix pipe under Wine (ERROR_NOT_SUPPORTED): it still holds
      // the input, which is then taken a byte at a time.
      kind_ = Kind::Stream;
      shown_ = read_some(1);
    }
  } else {
    shown_ = read_some(kind_ == Kind::Stream ? 1 : buffer_.size());
  }
  if (shown_ == 0) ended_ = true;
  return {buffer_.data(), shown_};
}

void StandardInput::consume(std::size_t count) {
  if (shown_taken_ && kind_ == Kind::Disk && count < shown_) {
    // Give back what lies past the line, so the next reader of the file starts there.
    LARGE_INTEGER back{};
    back.QuadPart = -static_cast<LONGLONG>(shown_ - count);
    ::SetFilePointerEx(handle_, back, nullptr, FILE_CURRENT);
  } else if (!shown_taken_) {
    while (count > 0) {
      const std::size_t got = read_some(count);
      if (got == 0) break;
      count -= got;
    }
  }
  shown_ = 0;
}

constinit StandardInput standard_input;

}  // namespace

void console_write(std::string_view text) {
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  while (!text.empty()) {
    DWORD put = 0;
    if (!::WriteFile(output, text.data(), static_cast<DWORD>(text.size()), &put, nullptr) ||
        put == 0) {
      return;  // The dialogue goes on whether or not its output can be written.
    }
    text.remove_prefix(put);
  }
}

std::optional<ConsoleLine> console_read_line() { return read_line(standard_input); }

}  // namespace zodiac
