#include <string_view>

#include "console/console.h"
#include "consultation/dialogue.h"
#include "usage_texts.h"

namespace {

// --help and --version write as every GNU tool does: in the locale's character set,
// wherever the output goes, ending with status 1 and a message on standard error
// where it cannot be written.
int answer(zodiac::Text text) {
  if (zodiac::console_write_in_locale(text)) return 0;
  zodiac::console_report_write_error();
  return 1;
}

}  // namespace

// --help and --version answer as they do for every command-line tool, the first
// of them that is given; any other argument is ignored, and the dialogue runs.
int main(int argc, char** argv) {
  zodiac::console_start();
  for (int at = 1; at < argc; ++at) {
    const std::string_view argument = argv[at];
    if (argument == "--help") return answer(zodiac::usage::help_text);
    if (argument == "--version") return answer(zodiac::usage::version_text);
  }
  const int status = zodiac::run_consultation();
  zodiac::console_finish();
  return status;
}
