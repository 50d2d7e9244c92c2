// Drives the whole dialogue on arbitrary input through the scripted console and
// checks what must hold for every input: the three prompts, then none or one of
// the twelve messages, then the closing text; exactly the first five lines read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "consultation/dialogue.h"
#include "consultation/dialogue_texts.h"
#include "consultation/sign_table.h"
#include "support/scripted_console.h"

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// True when `output` is a whole dialogue's output.
bool is_dialogue(std::string_view output) {
  for (const zodiac::Text& prompt :
       {zodiac::texts::name_prompt, zodiac::texts::month_prompt, zodiac::texts::day_prompt}) {
    if (!output.starts_with(prompt.gbk)) return false;
    output.remove_prefix(prompt.gbk.size());
  }
  if (!output.ends_with(zodiac::texts::closing_text.gbk)) return false;
  output.remove_suffix(zodiac::texts::closing_text.gbk.size());
  if (output.empty()) return true;
  for (std::size_t at = 0; at < zodiac::sign_count; ++at) {
    if (output == zodiac::sign_message(static_cast<zodiac::ZodiacSign>(at)).gbk) return true;
  }
  return false;
}

// The input up to and including its fifth line end, or all of it: a line feed, or
// after a UTF-16 byte order mark the unit 000A.
std::string_view first_five_lines(std::string_view input) {
  const bool little_endian = input.starts_with("\xFF\xFE");
  if (little_endian || input.starts_with("\xFE\xFF")) {
    const std::string_view line_end =
        little_endian ? std::string_view("\x0A\x00", 2) : std::string_view("\x00\x0A", 2);
    std::size_t end = 2;
    for (int line = 0; line < 5 && end < input.size(); ++line) {
      std::size_t unit = end;
      while (unit + 1 < input.size() && input.substr(unit, 2) != line_end) unit += 2;
      end = unit + 1 < input.size() ? unit + 2 : input.size();
    }
    return input.substr(0, end);
  }
  std::size_t end = 0;
  for (int line = 0; line < 5 && end < input.size(); ++line) {
    const std::size_t line_feed = input.find('\n', end);
    end = line_feed == std::string_view::npos ? input.size() : line_feed + 1;
  }
  return input.substr(0, end);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte decides how much of the input the console hands over at a time.
  const std::size_t window = data[0] >= 0xF0 ? std::string_view::npos : 1 + data[0] % 32;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

  const zodiac::test_support::ScriptedConsole console(input, window);
  require(zodiac::run_consultation() == 0);
  require(is_dialogue(console.written()));
  require(console.unread() == input.substr(first_five_lines(input).size()));
  return 0;
}
