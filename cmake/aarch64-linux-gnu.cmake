# Cross-compiles for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu); the shipped program links musl for arm64 (musl-dev:arm64),
# the tests the cross glibc, and all of it runs under qemu-user (qemu-user), through
# cmake/qemu_binfmt_namespace.sh (which see) so that what a test starts runs too.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The unit tests are linked dynamically with the cross glibc; qemu finds its loader
# and libraries in the arm64 architecture's folders (libc6:arm64, libstdc++6:arm64),
# where glibc also finds the GBK converter that the tests' helpers use.
find_program(ZODIAC_QEMU qemu-aarch64)
if(ZODIAC_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR
      sh "${CMAKE_CURRENT_LIST_DIR}/qemu_binfmt_namespace.sh" "${ZODIAC_QEMU}")
endif()
