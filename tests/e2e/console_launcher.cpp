// console_launcher <code page|default> <program> [raw]
// Starts <program> in the console this launcher runs in, with that console as its
// standard handles, opened afresh as CONIN$ and CONOUT$: under Wine a child of
// CreatePseudoConsole's caller may inherit the caller's own handles instead. A code
// page other than "default" is set first for input and output, as chcp would; with
// "raw", the console's line input and echo are turned off while the program runs.
// Once the program has ended, reads the next line from the console and shows it as
// "next line: <line>", so a test sees what the program left there. Exits with the
// program's exit code, or 255 if it could not be started.
#include <windows.h>

#include <array>
#include <cstdlib>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
  if (argc != 3 && !(argc == 4 && std::string_view(argv[3]) == "raw")) return 255;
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
  if (argc == 4 &&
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
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD exit_code = 255;
  ::GetExitCodeProcess(process.hProcess, &exit_code);
  ::SetConsoleMode(input, mode);

  std::wstring next = L"next line: ";
  std::array<wchar_t, 256> line{};
  DWORD got = 0;
  if (::ReadConsoleW(input, line.data(), static_cast<DWORD>(line.size()), &got, nullptr)) {
    next.append(line.data(), got);
  }
  DWORD written = 0;
  ::WriteConsoleW(output, next.data(), static_cast<DWORD>(next.size()), &written, nullptr);
  return static_cast<int>(exit_code);
}
