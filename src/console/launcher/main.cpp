// bin/zodiac, the command a user runs. The program it starts writes and reads GBK.
// Where that reaches no terminal, or a terminal that speaks GBK, it simply becomes
// the program; at any other terminal it relays, showing the dialogue in UTF-8.
#include <errno.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "console/launcher/launcher.h"

namespace {

// The program, from this launcher's own directory: the build sets it from the
// install layout (bin/ and libexec/zodiac/), which the build tree mirrors.
constexpr char program_from_here[] = ZODIAC_PROGRAM_FROM_LAUNCHER;

// The locale that decides the terminal's character set, as the C library picks it.
const char* character_set_locale() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != '\0') return value;
  }
  return "C";
}

}  // namespace

int main(int, char** argv) {
  char program[PATH_MAX + sizeof program_from_here];
  const ssize_t length = ::readlink("/proc/self/exe", program, PATH_MAX);
  if (length <= 0) return zodiac::launcher::cannot_start(program_from_here, errno);
  const std::size_t directory_end =
      std::string_view(program, static_cast<std::size_t>(length)).rfind('/');
  if (directory_end == std::string_view::npos)
    return zodiac::launcher::cannot_start(program_from_here, ENOENT);
  std::memcpy(program + directory_end + 1, program_from_here, sizeof program_from_here);

  if (!::isatty(STDOUT_FILENO) || zodiac::launcher::locale_speaks_gbk(character_set_locale())) {
    ::execv(program, argv);
    return zodiac::launcher::cannot_start(program, errno);
  }
  return zodiac::launcher::relay(program, argv);
}
