// Built for another machine, the tests run under its emulator, and the program they
// start runs only where the kernel hands it to the emulator too, which
// cmake/qemu_binfmt_namespace.sh arranges where the kernel allows it. Where it does
// not, every test of this program skips, saying why: it ends before any has run,
// with the status that ctest reads as skipped.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

class ProgramStarts : public ::testing::Environment {
 public:
  void SetUp() override {
    constexpr int cannot_exec = 126;
    const pid_t child = ::fork();
    if (child == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      char name[] = "zodiac";
      char version[] = "--version";
      char* const arguments[] = {name, version, nullptr};
      ::execv(ZODIAC_EXECUTABLE, arguments);
      ::_exit(errno == ENOEXEC ? cannot_exec : cannot_exec + 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == cannot_exec) {
      std::puts("Skipped: a test cannot start " ZODIAC_EXECUTABLE
                " here: the kernel hands it to no emulator (a binfmt_misc of the tests' own "
                "needs Linux 6.7 or later and user namespaces)");
      std::exit(ZODIAC_SKIPPED_STATUS);
    }
  }
};

[[maybe_unused]] const auto* const registered =
    ::testing::AddGlobalTestEnvironment(new ProgramStarts);

}  // namespace
