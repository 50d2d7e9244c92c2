// libstdc++'s operating-system header for the program compiled over musl
// (cmake/Musl.cmake), found before the one of the compiler's own libstdc++. GCC
// configures its libstdc++ for a musl target with the generic header, which
// defines nothing more; the one Debian's libstdc++ was configured with is glibc's,
// which asks glibc's version (__GLIBC_PREREQ), a macro that musl has not.
#ifndef _GLIBCXX_OS_DEFINES
#define _GLIBCXX_OS_DEFINES 1
#endif
