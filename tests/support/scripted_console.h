#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/line_reader.h"
#include "support/memory_source.h"

namespace zodiac::test_support {

// While one of these lives, console_write and console_read_line (linked in place of
// the real console) write to its memory, the GBK form of each text, and read its
// input.
class ScriptedConsole {
 public:
  explicit ScriptedConsole(std::string_view input, std::size_t window = std::string_view::npos);
  ~ScriptedConsole();
  ScriptedConsole(const ScriptedConsole&) = delete;
  ScriptedConsole& operator=(const ScriptedConsole&) = delete;

  // Everything written so far, in order.
  const std::string& written() const { return written_; }
  // The input that no read has consumed.
  std::string_view unread() const { return input_.rest(); }

  void write(std::string_view text) { written_.append(text); }
  LineReader<MemorySource>& lines() { return lines_; }

 private:
  std::string script_;  // The input, owned so that no caller has to keep it alive.
  MemorySource input_;
  LineReader<MemorySource> lines_{input_};
  std::string written_;
};

}  // namespace zodiac::test_support
