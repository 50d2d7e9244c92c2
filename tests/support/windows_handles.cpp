/*
 * Helps Windows tests feed a program given bytes and capture what it writes. Pipes and temporary
 * files are made inheritable, so a child started by run_program, which passes TRUE for handle
 * inheritance, gets them as its standard handles. Errors go through ADD_FAILURE instead of
 * exceptions, so the caller gets invalid handles or nullopt and the test keeps running. Handle
 * closes each handle when it goes out of scope.
 */
#include "support/windows_handles.h"

#include <gtest/gtest.h>

namespace zodiac::test_support {

// No security descriptor, but bInheritHandle is TRUE, which makes every handle created with this
// visible to child processes.
SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

Pipe make_pipe() {
  HANDLE read_end = INVALID_HANDLE_VALUE;
  HANDLE write_end = INVALID_HANDLE_VALUE;
  if (!::CreatePipe(&read_end, &write_end, &inheritable, 0)) {
    ADD_FAILURE() << "cannot create a pipe: error " << ::GetLastError();
    return {Handle(), Handle()};
  }
  return {Handle(read_end), Handle(write_end)};
}

std::string beside_this_test(std::string_view name, bool one_level_up) {
  char path[MAX_PATH];
  std::string directory(path, ::GetModuleFileNameA(nullptr, path, MAX_PATH));
  // Cutting at the last separator drops the executable name, and a second cut drops one directory,
  // e.g. "C:\b\tests\t.exe" becomes "C:\b\tests", then "C:\b".
  directory.resize(directory.find_last_of("\\/"));
  if (one_level_up) directory.resize(directory.find_last_of("\\/"));
  return directory + "\\" + std::string(name);
}

std::string temporary_file_name() {
  char directory[MAX_PATH];
  char name[MAX_PATH];
  ::GetTempPathA(MAX_PATH, directory);
  ::GetTempFileNameA(directory, "zod", 0, name);
  return name;
}

Handle file_with(std::string_view content) {
  Handle file(::CreateFileA(temporary_file_name().c_str(), GENERIC_READ | GENERIC_WRITE,
                            FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  DWORD written = 0;
  ::WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
  ::SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN);
  return file;
}

NamedFile::NamedFile(std::string_view content) : path_(temporary_file_name()) {
  const Handle file(::CreateFileA(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_TEMPORARY, nullptr));
  DWORD written = 0;
  // A short write counts as a failure too.
  if (!::WriteFile(file.get(), content.data(), static_cast<DWORD>(content.size()), &written,
                   nullptr) ||
      written != content.size()) {
    ADD_FAILURE() << "cannot write " << path_ << ": error " << ::GetLastError();
  }
}

NamedFile::~NamedFile() { ::DeleteFileA(path_.c_str()); }

std::string read_all(HANDLE from) {
  std::string bytes;
  char chunk[4096];
  DWORD got = 0;
  while (::ReadFile(from, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
  return bytes;
}

long long position_of(HANDLE file) {
  LARGE_INTEGER position{};
  ::SetFilePointerEx(file, LARGE_INTEGER{}, &position, FILE_CURRENT);
  return position.QuadPart;
}

std::optional<DWORD> run_program(const std::string& application, std::string command_line,
                                 HANDLE input, HANDLE output) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  // CreateProcessA may modify the command-line buffer, hence the non-const copy.
  if (!::CreateProcessA(application.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0,
                        nullptr, nullptr, &startup, &process)) {
    const DWORD error = ::GetLastError();
    ADD_FAILURE() << "cannot start " << application << ": error " << error;
    return std::nullopt;
  }
  const Handle thread(process.hThread);
  const Handle child(process.hProcess);
  if (::WaitForSingleObject(child.get(), 30'000) != WAIT_OBJECT_0) {
    ::TerminateProcess(child.get(), 1);
    ADD_FAILURE() << command_line << " did not end within half a minute";
    return std::nullopt;
  }
  // Starts at 1 so that an unread exit code looks like a failure.
  DWORD exit_code = 1;
  ::GetExitCodeProcess(child.get(), &exit_code);
  return exit_code;
}

}  // namespace zodiac::test_support
