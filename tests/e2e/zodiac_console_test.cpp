// Runs the built zodiac.exe in a real console, a pseudo-console, at each of the
// code pages a user's console may be set to, types the answers as a person would
// and reads the screen as the pseudo-console draws it, in UTF-8.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "consultation/dialogue_texts.h"
#include "consultation/sign_table.h"
#include "support/gbk.h"
#include "support/windows_handles.h"

namespace zodiac {
namespace {

using enum ZodiacSign;

constexpr auto patience = std::chrono::seconds(60);

// What the dialogue shows, in UTF-8 as a screen shows it, by the platform's codec.
const std::string name_prompt = test_support::utf8(texts::name_prompt.gbk);
const std::string month_prompt = test_support::utf8(texts::month_prompt.gbk);
const std::string day_prompt = test_support::utf8(texts::day_prompt.gbk);
// The closing text after the line end and the spaces that lead it.
const std::string thanks = [] {
  const std::string closing = test_support::utf8(texts::closing_text.gbk);
  return closing.substr(closing.find_first_not_of(" \r\n"));
}();

// The printable text of what a pseudo-console writes: its escape sequences dropped.
std::string without_escapes(std::string_view screen) {
  std::string text;
  for (std::size_t at = 0; at < screen.size(); ++at) {
    if (screen[at] != '\x1b') {
      text += screen[at];
    } else if (at + 1 < screen.size() && screen[at + 1] == '[') {
      at += 2;  // A control sequence runs to its final byte, @ to ~.
      while (at < screen.size() && (screen[at] < 0x40 || screen[at] > 0x7e)) ++at;
    } else if (at + 1 < screen.size() && screen[at + 1] == ']') {
      at = screen.find('\a', at);  // An operating system command, ended by BEL.
      if (at == std::string_view::npos) break;
    } else {
      ++at;  // Any other escape is two bytes long.
    }
  }
  return text;
}

// zodiac.exe started in a new pseudo-console through console_launcher, which sets
// the console's code page (and its mode, if not `line_input`) and, once the program
// has ended, reads the next line from the console and shows it as "next line: ...".
// An `interruptible` run sends Ctrl+C to the console when interrupt() asks, and once
// the program has ended shows "ended", reading nothing.
class ConsoleRun {
 public:
  explicit ConsoleRun(std::string_view code_page, bool line_input = true,
                      bool interruptible = false) {
    // A name of its own for each run: a launcher that a failed run left ending may
    // still hold its event, set.
    static int runs = 0;
    const std::string interrupt_name = "zodiac_test_interrupt_" +
                                       std::to_string(::GetCurrentProcessId()) + "_" +
                                       std::to_string(++runs);
    if (interruptible) {
      interrupt_ = ::CreateEventA(nullptr, TRUE, FALSE, interrupt_name.c_str());
      if (interrupt_ == nullptr) {
        failure_ = "CreateEvent failed: error " + std::to_string(::GetLastError());
        return;
      }
    }
    HANDLE input_read = nullptr;
    HANDLE output_write = nullptr;
    if (!::CreatePipe(&input_read, &input_, nullptr, 0) ||
        !::CreatePipe(&output_, &output_write, nullptr, 0)) {
      failure_ = "CreatePipe failed: error " + std::to_string(::GetLastError());
      return;
    }
    // Wide enough that no line of the dialogue wraps.
    const HRESULT created =
        ::CreatePseudoConsole(COORD{400, 50}, input_read, output_write, 0, &console_);
    ::CloseHandle(input_read);
    ::CloseHandle(output_write);
    if (FAILED(created)) {
      console_ = nullptr;
      failure_ = "CreatePseudoConsole failed: HRESULT " +
                 std::to_string(static_cast<unsigned long>(created));
      return;
    }
    reader_ = std::thread([this] { collect_screen(); });

    SIZE_T size = 0;
    ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    std::vector<char> attributes(size);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(attributes.data());
    if (!::InitializeProcThreadAttributeList(list, 1, 0, &size) ||
        !::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_PSEUDOCONSOLE, console_,
                                     sizeof console_, nullptr, nullptr)) {
      failure_ = "the attribute list failed: error " + std::to_string(::GetLastError());
      return;
    }
    STARTUPINFOEXA startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = list;
    const std::string launcher = test_support::beside_this_test("console_launcher.exe");
    std::string command_line = "\"" + launcher + "\" " + std::string(code_page) + " \"" +
                               test_support::beside_this_test("zodiac.exe", true) + "\"" +
                               (line_input ? "" : " raw") +
                               (interruptible ? " interrupt " + interrupt_name : "");
    PROCESS_INFORMATION process{};
    if (::CreateProcessA(launcher.c_str(), command_line.data(), nullptr, nullptr, FALSE,
                         EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                         &process)) {
      ::CloseHandle(process.hThread);
      process_ = process.hProcess;
    } else {
      failure_ = "cannot start " + launcher + ": error " + std::to_string(::GetLastError());
    }
    ::DeleteProcThreadAttributeList(list);
  }

  ~ConsoleRun() {
    if (process_ != nullptr) {
      ::TerminateProcess(process_, 1);
      ::CloseHandle(process_);
    }
    if (console_ != nullptr) ::ClosePseudoConsole(console_);
    if (input_ != nullptr) ::CloseHandle(input_);
    if (reader_.joinable()) reader_.join();
    if (output_ != nullptr) ::CloseHandle(output_);
    if (interrupt_ != nullptr) ::CloseHandle(interrupt_);
  }

  ConsoleRun(const ConsoleRun&) = delete;
  ConsoleRun& operator=(const ConsoleRun&) = delete;

  bool started() const { return process_ != nullptr; }
  // Why the run did not start, if it did not.
  const std::string& failure() const { return failure_; }

  // Types `keys` (UTF-8, "\r" for Enter) at the console.
  void type(std::string_view keys) {
    DWORD written = 0;
    ::WriteFile(input_, keys.data(), static_cast<DWORD>(keys.size()), &written, nullptr);
  }

  // Has the launcher of an interruptible run send Ctrl+C to the console.
  bool interrupt() { return interrupt_ != nullptr && ::SetEvent(interrupt_); }

  // Waits until the screen shows `text`; false if it does not within the patience.
  bool wait_for(std::string_view text) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(
        lock, patience, [&] { return without_escapes(screen_).find(text) != std::string::npos; });
  }

  // Waits for the launcher to end: the program's exit code, or nullopt if it had to
  // be stopped.
  std::optional<DWORD> exit_code() {
    if (process_ == nullptr ||
        ::WaitForSingleObject(process_, static_cast<DWORD>(patience.count() * 1000)) !=
            WAIT_OBJECT_0) {
      return std::nullopt;
    }
    DWORD code = 1;
    ::GetExitCodeProcess(process_, &code);
    return code;
  }

  std::string screen() {
    std::lock_guard lock(mutex_);
    return without_escapes(screen_);
  }

 private:
  void collect_screen() {
    char chunk[4096];
    DWORD got = 0;
    while (::ReadFile(output_, chunk, sizeof chunk, &got, nullptr) && got > 0) {
      std::lock_guard lock(mutex_);
      screen_.append(chunk, got);
      changed_.notify_all();
    }
  }

  HANDLE input_ = nullptr;
  HANDLE output_ = nullptr;
  HPCON console_ = nullptr;
  HANDLE process_ = nullptr;
  HANDLE interrupt_ = nullptr;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string screen_;
  std::string failure_;
};

struct Dialogue {
  std::string_view label;
  std::string name, month, day;  // As typed, in UTF-8.
  ZodiacSign sign;
};

std::string repeated(std::string_view text, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

// December, after `ascii` spaces and `full_width` full-width spaces.
Dialogue december_after_spaces(std::string_view label, std::size_t ascii, std::size_t full_width) {
  std::string month(ascii, ' ');
  for (std::size_t i = 0; i < full_width; ++i) month += "　";
  month += "十二";
  return {label, "x", month, "25", Capricorn};
}

struct Case {
  std::string_view code_page;  // "default", or what the console is set to first.
  Dialogue dialogue;
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << "code page " << c.code_page << ", " << c.dialogue.label;
}

class ZodiacAtAConsole : public testing::TestWithParam<Case> {};

// Types each answer once its prompt is on the screen, then the two last lines and
// one more at once, which the console must keep for the next reader.
TEST_P(ZodiacAtAConsole, ShowsTheDialogueAndTakesTheAnswers) {
  const auto& [code_page, dialogue] = GetParam();
  ConsoleRun run(code_page);
  ASSERT_TRUE(run.started()) << run.failure();
  ASSERT_TRUE(run.wait_for(name_prompt)) << run.screen();
  run.type(dialogue.name + "\r");
  ASSERT_TRUE(run.wait_for(month_prompt)) << run.screen();
  run.type(dialogue.month + "\r");
  ASSERT_TRUE(run.wait_for(day_prompt)) << run.screen();
  run.type(dialogue.day + "\r");
  ASSERT_TRUE(run.wait_for(thanks)) << run.screen();
  run.type("\r\rmore\r");
  EXPECT_EQ(run.exit_code(), 0u);
  EXPECT_TRUE(run.wait_for("next line: more")) << run.screen();

  const std::string screen = run.screen();
  const std::size_t day_answer = screen.find(std::string(day_prompt) + dialogue.day);
  ASSERT_NE(day_answer, std::string::npos) << screen;
  EXPECT_NE(screen.find(test_support::utf8(sign_message(dialogue.sign).gbk), day_answer),
            std::string::npos)
      << screen;
}

// Ctrl+Z at the start of a line ends the input: the dialogue runs to its end without
// reading any more from the console.
TEST(ZodiacAtAConsole, CtrlZEndsTheInput) {
  ConsoleRun run("default");
  ASSERT_TRUE(run.started()) << run.failure();
  ASSERT_TRUE(run.wait_for(name_prompt)) << run.screen();
  run.type("\x1a\r");
  ASSERT_TRUE(run.wait_for(thanks)) << run.screen();
  run.type("more\r");
  EXPECT_EQ(run.exit_code(), 0u);
  EXPECT_TRUE(run.wait_for("next line: more")) << run.screen();
  const std::string screen = run.screen();
  EXPECT_NE(screen.find(month_prompt), std::string::npos) << screen;
  EXPECT_NE(screen.find(day_prompt), std::string::npos) << screen;
  EXPECT_EQ(screen.find("星座："), std::string::npos) << screen;
}

// Without line input the console hands over each key as it comes and shows nothing:
// Enter's CR alone ends a line; Ctrl+Z past a line's start is a character of the
// line, and so is one beyond the Basic Multilingual Plane, such as 𠮷 in a name, of
// which each read gets half; and the program must not read past the fifth line.
TEST(ZodiacAtAConsole, WithoutLineInputEnterEndsALine) {
  for (const std::string name : {"x", "x\x1a", "𠮷"}) {
    SCOPED_TRACE("name typed: " + testing::PrintToString(name));
    ConsoleRun run("default", false);
    ASSERT_TRUE(run.started()) << run.failure();
    ASSERT_TRUE(run.wait_for(name_prompt)) << run.screen();
    run.type(name + "\r4\r25\r\r\rmore\r");
    EXPECT_EQ(run.exit_code(), 0u);
    EXPECT_TRUE(run.wait_for("next line: more")) << run.screen();
    const std::string screen = run.screen();
    EXPECT_NE(screen.find(test_support::utf8(sign_message(Taurus).gbk)), std::string::npos)
        << screen;
  }
}

// Ctrl+C while the program waits for an answer ends the run, as it ends any console
// program, and the program writes nothing after it: the screen shows the first
// prompt, then only the launcher's "ended". Under Wine the system's own handler ends
// it, with Wine's exit code.
TEST(ZodiacAtAConsole, CtrlCEndsTheRunWritingNothingMore) {
  for (const bool line_input : {true, false}) {
    SCOPED_TRACE(line_input ? "line input" : "without line input");
    ConsoleRun run("default", line_input, true);
    ASSERT_TRUE(run.started()) << run.failure();
    ASSERT_TRUE(run.wait_for(name_prompt)) << run.screen();
    // The read comes right after the prompt: this pause lets the program reach it. On
    // a machine too busy for that, Ctrl+C comes just before the read, and the test
    // passes without having tested it, never failing for it.
    ::Sleep(200);
    ASSERT_TRUE(run.interrupt());
    const std::optional<DWORD> exit_code = run.exit_code();
    ASSERT_TRUE(exit_code.has_value()) << "still running after Ctrl+C: " << run.screen();
    ASSERT_TRUE(run.wait_for("ended")) << run.screen();
    const std::string screen = run.screen();
    const std::size_t after_prompt = screen.find(name_prompt) + name_prompt.size();
    EXPECT_EQ(screen.find_first_not_of(" \r\n", after_prompt), screen.find("ended")) << screen;
  }
}

const std::vector<Dialogue> dialogues{
    {"Chinese answers", "李雷", "十二", "２５日", Capricorn},
    {"a 5000-character name", repeated("李", 5000), "4", "25", Taurus},
};

std::vector<Case> every_code_page() {
  std::vector<Case> cases;
  for (const std::string_view code_page : {"default", "437", "65001", "936"}) {
    for (const Dialogue& dialogue : dialogues) cases.push_back({code_page, dialogue});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryCodePage, ZodiacAtAConsole, testing::ValuesIn(every_code_page()));

// A month answer whose numeral comes just before, across and after the end of a
// console read, among ASCII and full-width spaces, so that a read that cut a
// character would change the month; and one whose read ends between Enter's CR and
// LF, which must still end one line, not two.
INSTANTIATE_TEST_SUITE_P(
    AcrossReads, ZodiacAtAConsole,
    testing::Values(Case{"437", december_after_spaces("508 spaces", 508, 0)},
                    Case{"437", december_after_spaces("510 spaces", 510, 0)},
                    Case{"437", december_after_spaces("511 spaces", 511, 0)},
                    Case{"437", december_after_spaces("512 spaces", 512, 0)},
                    Case{"437", december_after_spaces("1 and 255 full-width spaces", 1, 255)}));

}  // namespace
}  // namespace zodiac
