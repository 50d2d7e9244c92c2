// console_launcher <code page|default> <program> [raw] [interrupt <event>]
// Starts <program> in the console this launcher runs in, with that console as its
// standard handles, opened afresh as CONIN$ and CONOUT$: under Wine a child of
// CreatePseudoConsole's caller may inherit the caller's own handles instead. A code
// page other than "default" is set first for input and output, as chcp would; with
// "raw", the console's line input and echo are turned off while the program runs.
// Once the program has ended, reads the next line from the console and shows it as
// "next line: <line>", so a test sees what the program left there. Exits with the
// program's exit code, or 255 if it could not be started.
// With "interrupt", the launcher sends Ctrl+C to the console once the named <event>
// is set, and survives it itself; once the program has ended it shows "ended" and
// exits, reading nothing: Wine's console would give the next line to the read that
// the program, ended in it, had left waiting.
#include <windows.h>

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

BOOL WINAPI outlive_interrupt(DWORD) { return TRUE; }

void show(HANDLE output, std::wstring_view text) {
  DWORD written = 0;
  ::WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 255;
  bool raw = false;
  HANDLE interrupt = nullptr;
  for (int at = 3; at < argc; ++at) {
    const std::string_view mode = argv[at];
    if (mode == "raw") {
      raw = true;
    } else if (mode == "interrupt" && at + 1 < argc) {
      interrupt = ::OpenEventA(SYNCHRONIZE, FALSE, argv[++at]);
      if (interrupt == nullptr || !::SetConsoleCtrlHandler(outlive_interrupt, TRUE)) return 255;
    } else {
      return 255;
    }
  }
  SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  const HANDLE input =
      ::CreateFileA("CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inheritable, OPEN_EXISTING, 0, nullptr);
  const HANDLE output =
      ::CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inheritable, OPEN_EXISTING, 0, nullptr);
  if (input == INVALID_HANDLE_VALUE || output == INVALID_HANDLE_VALUE) return 255;
  if (std::string_view(argv[1]) != "default") {
    const auto code_page = static_cast<UINT>(std::strtoul(argv[1], nullptr, 10));
    if (!::SetConsoleCP(code_page) || !::SetConsoleOutputCP(code_page)) return 255;
  }

  DWORD mode = 0;
  if (!::GetConsoleMode(input, &mode)) return 255;
  if (raw &&
      !::SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT))) {
    return 255;
  }

  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = output;
  PROCESS_INFORMATION process{};
  std::string command_line = std::string("\"") + argv[2] + "\"";
  if (!::CreateProcessA(argv[2], command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return 255;
  }
  if (interrupt != nullptr) {
    const HANDLE waited[] = {process.hProcess, interrupt};
    if (::WaitForMultipleObjects(2, waited, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
      ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
    }
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 255;
  ::GetExitCodeProcess(process.hProcess, &exit_code);
  ::SetConsoleMode(input, mode);
  if (interrupt != nullptr) {
    show(output, L"\r\nended\r\n");
    return static_cast<int>(exit_code);
  }

  std::wstring next = L"next line: ";
  std::array<wchar_t, 256> line{};
  DWORD got = 0;
  if (::ReadConsoleW(input, line.data(), static_cast<DWORD>(line.size()), &got, nullptr)) {
    next.append(line.data(), got);
  }
  show(output, next);
  return static_cast<int>(exit_code);
}
