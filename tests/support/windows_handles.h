#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

// What the tests of Windows programs share: handles that close themselves, pipes,
// temporary files, the programs of the build tree and a run with given handles.
namespace zodiac::test_support {

// Owns a handle and closes it on destruction.
class Handle {
 public:
  explicit Handle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
  ~Handle() { reset(); }
  Handle(Handle&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_HANDLE_VALUE)) {}
  Handle& operator=(Handle&&) = delete;
  HANDLE get() const { return handle_; }
  void reset() {
    if (handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr) ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
  }

 private:
  HANDLE handle_;
};

// What a handle is made with to be inherited by a child.
extern SECURITY_ATTRIBUTES inheritable;

// An anonymous pipe, both ends inheritable; both invalid, with a failure, if none.
struct Pipe {
  Handle read_end;
  Handle write_end;
};
Pipe make_pipe();

// `directory_of_this_test\name`, or `name` one level above it (the top of the build
// tree, where zodiac.exe is).
std::string beside_this_test(std::string_view name, bool one_level_up = false);

// A new temporary file's name.
std::string temporary_file_name();

// An inheritable temporary file holding `content`, positioned at its start.
Handle file_with(std::string_view content);

// A temporary file holding `content` that another program may open by its name,
// deleted with this.
class NamedFile {
 public:
  explicit NamedFile(std::string_view content);
  ~NamedFile();
  NamedFile(const NamedFile&) = delete;
  NamedFile& operator=(const NamedFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Everything `from` gives until its end.
std::string read_all(HANDLE from);

// Where the file pointer of `file` is.
long long position_of(HANDLE file);

// Runs `application` with `command_line` and the given standard handles; its exit
// code, or nullopt, with a failure that says why, if it could not be started or did
// not end within half a minute.
std::optional<DWORD> run_program(const std::string& application, std::string command_line,
                                 HANDLE input, HANDLE output);

}  // namespace zodiac::test_support
