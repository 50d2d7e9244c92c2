// Runs the built zodiac.exe with standard handles of every kind and compares the
// bytes it writes, the input it leaves and its exit status.
#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "support/gbk.h"
#include "support/transcript.h"
#include "support/windows_handles.h"
#include "usage_texts.h"
#include "zodiac_version.h"

namespace zodiac {
namespace {

using enum ZodiacSign;
using namespace zodiac::test_support;

constexpr std::string_view answers = "someone\r\n4\r\n25\r\nx\r\ny\r\nmore\r\n";
constexpr std::string_view after_five_lines = "more\r\n";

// zodiac.exe, at the top of the build tree.
std::string program_path() { return beside_this_test("zodiac.exe", true); }

// Runs zodiac.exe with the given standard handles, as run_program does.
std::optional<DWORD> run_zodiac(HANDLE input, HANDLE output, std::string_view arguments = {}) {
  const std::string path = program_path();
  return run_program(path, "\"" + path + "\"" + std::string(arguments), input, output);
}

// Runs `command` through cmd /c, as a user types it at a prompt, with the given
// standard handles.
std::optional<DWORD> run_in_cmd(const std::string& command, HANDLE input, HANDLE output) {
  char directory[MAX_PATH];
  const UINT length = ::GetSystemDirectoryA(directory, MAX_PATH);
  const std::string cmd = std::string(directory, length) + "\\cmd.exe";
  // With /s, cmd takes the outer quotes off and keeps every quote inside.
  return run_program(cmd, "cmd /d /s /c \"" + command + "\"", input, output);
}

// What the program writes, collected in a temporary file.
struct Capture {
  Handle file = file_with("");
  std::string take() const {
    ::SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN);
    return read_all(file.get());
  }
};

TEST(ZodiacExe, AnswersFromAFileLeaveTheRestInPlace) {
  const Handle input = file_with(answers);
  Capture output;
  EXPECT_EQ(run_zodiac(input.get(), output.file.get()), 0u);
  EXPECT_GBK_EQ(output.take(), transcript(Taurus));
  EXPECT_EQ(position_of(input.get()),
            static_cast<long long>(answers.size() - after_five_lines.size()));
}

// What a run wrote through a pipe, and its exit code.
struct PipedRun {
  std::optional<DWORD> exit_code;
  std::string output;
};

// Runs zodiac.exe reading `input`, which `feed` fills: before the program starts or,
// if `late`, once it has written its first prompt, so that the program first waits on
// an input that is still empty. `feed` must close every writer of the input it holds.
PipedRun run_zodiac_fed(HANDLE input, bool late, const std::function<void()>& feed) {
  if (!late) feed();
  Pipe output = make_pipe();
  PipedRun run;
  std::thread collector([&] {
    char first[4096];
    DWORD got = 0;
    if (::ReadFile(output.read_end.get(), first, sizeof first, &got, nullptr))
      run.output.assign(first, got);
    if (late) {
      // The read comes right after the prompt, and no pipe shows that its reader
      // waits: this pause lets the program reach it. On a machine too busy for that,
      // the test passes without having tested the wait, and never fails for it.
      ::Sleep(200);
      feed();
    }
    run.output += read_all(output.read_end.get());
  });
  run.exit_code = run_zodiac(input, output.write_end.get());
  output.write_end.reset();  // The program's output then ends, however it ended.
  collector.join();
  return run;
}

TEST(ZodiacExe, AnswersFromAPipeLeaveTheRestInIt) {
  auto [input, writer] = make_pipe();
  DWORD written = 0;
  ::WriteFile(writer.get(), answers.data(), static_cast<DWORD>(answers.size()), &written, nullptr);
  writer.reset();
  Capture output;
  EXPECT_EQ(run_zodiac(input.get(), output.file.get()), 0u);
  EXPECT_GBK_EQ(output.take(), transcript(Taurus));
  EXPECT_EQ(read_all(input.get()), after_five_lines);
}

// The pipe is still empty when zodiac.exe first looks into it: the answers come in
// one write once the program waits on the pipe, and what it took to wait must be no
// more than a byte.
TEST(ZodiacExe, AnswersFromAPipeFilledLateLeaveTheRestInIt) {
  Pipe input = make_pipe();
  // Were zodiac.exe to hold a writer too, its input would never end.
  ASSERT_TRUE(::SetHandleInformation(input.write_end.get(), HANDLE_FLAG_INHERIT, 0));
  const PipedRun run = run_zodiac_fed(input.read_end.get(), true, [&] {
    DWORD put = 0;
    ::WriteFile(input.write_end.get(), answers.data(), static_cast<DWORD>(answers.size()), &put,
                nullptr);
    input.write_end.reset();
  });
  EXPECT_EQ(run.exit_code, 0u);
  EXPECT_GBK_EQ(run.output, transcript(Taurus));
  EXPECT_EQ(read_all(input.read_end.get()), after_five_lines);
}

// A named pipe in message mode, as a parent that makes its own pipes may hand one
// over: its reading end (inheritable, read in messages) and a writer of its own.
struct MessagePipe {
  Handle read_end;
  Handle write_end;
};
MessagePipe make_message_pipe() {
  const std::string name = "\\\\.\\pipe\\zodiac_test_" + std::to_string(::GetCurrentProcessId());
  Handle read_end(::CreateNamedPipeA(
      name.c_str(), PIPE_ACCESS_INBOUND,
      PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS, 1,
      64 * 1024, 64 * 1024, 0, &inheritable));
  if (read_end.get() == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot create " << name << ": error " << ::GetLastError();
    return {Handle(), Handle()};
  }
  Handle write_end(
      ::CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  if (write_end.get() == INVALID_HANDLE_VALUE) {
    ADD_FAILURE() << "cannot open " << name << ": error " << ::GetLastError();
  }
  return {std::move(read_end), std::move(write_end)};
}

struct MessageCase {
  std::string_view label;
  std::vector<std::string_view> messages;  // The input, a message each.
  std::string_view rest;                   // What must be left for the next reader.
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.label; }

class ZodiacExeFromMessages : public testing::TestWithParam<MessageCase> {};

// A message is read in parts where it is longer than a read, and the program must
// take neither the end of a part nor an empty message for the end of its input. The
// messages come before the program starts, and again once it waits on the empty pipe.
TEST_P(ZodiacExeFromMessages, TakeTheAnswersAndLeaveTheRestInThePipe) {
  for (const bool late : {false, true}) {
    SCOPED_TRACE(late ? "written once the program waits" : "written before it starts");
    MessagePipe input = make_message_pipe();
    ASSERT_NE(input.write_end.get(), INVALID_HANDLE_VALUE);
    const PipedRun run = run_zodiac_fed(input.read_end.get(), late, [&] {
      for (const std::string_view message : GetParam().messages) {
        DWORD put = 0;
        EXPECT_TRUE(::WriteFile(input.write_end.get(), message.data(),
                                static_cast<DWORD>(message.size()), &put, nullptr))
            << "error " << ::GetLastError();
      }
      input.write_end.reset();
    });
    EXPECT_EQ(run.exit_code, 0u);
    EXPECT_GBK_EQ(run.output, transcript(Taurus));
    EXPECT_EQ(read_all(input.read_end.get()), GetParam().rest);
  }
}

INSTANTIATE_TEST_SUITE_P(
    MessageMode, ZodiacExeFromMessages,
    testing::Values(
        MessageCase{
            "all lines in one message, then another", {answers, "later\r\n"}, "more\r\nlater\r\n"},
        MessageCase{"a line per message, with empty messages among them",
                    {"", "someone\r\n", "4\r\n", "", "25\r\n", "x\r\n", "y\r\n", "more\r\n"},
                    "more\r\n"},
        MessageCase{"lines cut across messages",
                    {"some", "one\r\n4", "\r", "\n25\r\nx\r\ny\r\nmo", "re\r\n"},
                    "more\r\n"}));

TEST(ZodiacExe, UnreadableInputIsTheEndOfInput) {
  const Handle null_device(
      ::CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ, &inheritable, OPEN_EXISTING, 0, nullptr));
  for (const HANDLE input : {INVALID_HANDLE_VALUE, null_device.get()}) {
    Capture output;
    EXPECT_EQ(run_zodiac(input, output.file.get()), 0u);
    EXPECT_GBK_EQ(output.take(), transcript(std::nullopt));
  }
}

TEST(ZodiacExe, UnwritableOutputChangesNothingElse) {
  auto [broken_read, broken_write] = make_pipe();
  broken_read.reset();
  for (const HANDLE output : {INVALID_HANDLE_VALUE, broken_write.get()}) {
    const Handle input = file_with(answers);
    EXPECT_EQ(run_zodiac(input.get(), output), 0u);
    EXPECT_EQ(position_of(input.get()),
              static_cast<long long>(answers.size() - after_five_lines.size()));
  }
}

// --help and --version answer and end, reading nothing; any other argument is ignored.
TEST(ZodiacExe, AnswersHelpAndVersionAndIgnoresOtherArguments) {
  const struct {
    std::string_view arguments;
    std::string output;
  } cases[] = {
      {" --help", std::string(usage::help_text.gbk)},
      {" --version", std::string("zodiac ") + ZODIAC_VERSION + "\n" + ZODIAC_COPYRIGHT +
                         "\nLicense: MIT <https://opensource.org/licenses/MIT>.\n"
                         "This is free software: you are free to change and redistribute "
                         "it.\nThere is NO WARRANTY, to the extent permitted by law.\n"},
      {" /?", transcript(Taurus)},
  };
  for (const auto& c : cases) {
    const Handle input = file_with(answers);
    Capture output;
    EXPECT_EQ(run_zodiac(input.get(), output.file.get(), c.arguments), 0u) << c.arguments;
    EXPECT_GBK_EQ(output.take(), c.output) << c.arguments;
  }
}

// An answer file saved in UTF-16, as Windows Notepad's "Unicode" and PowerShell 5.1's
// `>` save it (little-endian, CR LF at each line's end), or as Notepad's "Unicode big
// endian": given through cmd's redirection, its answers count as in any encoding and
// the output is GBK. The next reader gets what follows the fifth line's end (its
// 000A unit), as the file's position after a run from the test's own handle shows:
// Wine's cmd gives a block such as `(zodiac.exe & more) < file` no input at all.
TEST(ZodiacExe, AnswersFromAUtf16FileThroughCmdLeaveTheRestInPlace) {
  for (const bool big_endian : {false, true}) {
    SCOPED_TRACE(big_endian ? "UTF-16 BE" : "UTF-16 LE");
    const std::string five_lines =
        test_support::utf16("李雷\r\n十二月\r\n２５号\r\n\r\n\r\n", big_endian);
    const std::string rest = test_support::utf16("more\r\n", big_endian).substr(2);  // No mark.
    const std::string bytes = five_lines + rest;

    const NamedFile file(bytes);
    Capture through_cmd;
    EXPECT_EQ(run_in_cmd("\"" + program_path() + "\" < \"" + file.path() + "\"",
                         INVALID_HANDLE_VALUE, through_cmd.file.get()),
              0u);
    EXPECT_GBK_EQ(through_cmd.take(), transcript(Capricorn));

    const Handle input = file_with(bytes);
    Capture output;
    EXPECT_EQ(run_zodiac(input.get(), output.file.get()), 0u);
    EXPECT_GBK_EQ(output.take(), transcript(Capricorn));
    EXPECT_EQ(position_of(input.get()), static_cast<long long>(five_lines.size()));
    EXPECT_EQ(read_all(input.get()), rest);
  }
}

}  // namespace
}  // namespace zodiac
