#pragma once

#include <cstddef>

namespace zodiac {

// What a read of a Windows console gave: characters; nothing, because Ctrl+C (or
// Ctrl+Break) cut it short; or the end of input.
enum class ConsoleRead { Characters, Interrupted, Ended };

// Judges a read that `succeeded` with `characters` characters, or failed, `aborted`
// or otherwise. One cut short by Ctrl+C succeeds with none, or fails as aborted
// (ERROR_OPERATION_ABORTED): that is never the end of input. Any other failure is.
constexpr ConsoleRead judge_console_read(bool succeeded, std::size_t characters, bool aborted) {
  if (succeeded) return characters > 0 ? ConsoleRead::Characters : ConsoleRead::Interrupted;
  return aborted ? ConsoleRead::Interrupted : ConsoleRead::Ended;
}

}  // namespace zodiac
