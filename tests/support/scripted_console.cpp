#include "support/scripted_console.h"

#include <cstdlib>
#include <optional>

#include "console/console.h"
#include "console/line_reader.h"

namespace zodiac {
namespace {

test_support::ScriptedConsole* active = nullptr;

test_support::ScriptedConsole& active_console() {
  // A call outside any script is a fault of the test itself.
  if (active == nullptr) std::abort();
  return *active;
}

}  // namespace

test_support::ScriptedConsole::ScriptedConsole(std::string_view input, std::size_t window)
    : script_(input), input_(script_, window) {
  if (active != nullptr) std::abort();
  active = this;
}

test_support::ScriptedConsole::~ScriptedConsole() { active = nullptr; }

// The scripted console writes every text in GBK, as to a file: nothing to set up.
void console_start() {}

void console_write(Text text) { active_console().write(text.gbk); }

std::optional<ConsoleLine> console_read_line() { return active_console().lines().read_line(); }

void console_finish() {}

}  // namespace zodiac
