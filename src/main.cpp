#include <string_view>

#include "console/console.h"
#include "consultation/dialogue.h"
#include "usage.h"

// --help and --version answer as they do for every command-line tool, the first
// of them that is given; any other argument is ignored, and the dialogue runs.
int main(int argc, char** argv) {
  for (int at = 1; at < argc; ++at) {
    const std::string_view argument = argv[at];
    if (argument == "--help") {
      zodiac::console_write(zodiac::usage::help_text);
      return 0;
    }
    if (argument == "--version") {
      zodiac::console_write(zodiac::usage::version_text);
      return 0;
    }
  }
  return zodiac::run_consultation();
}
