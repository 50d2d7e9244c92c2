# cmake -DBUILD=<build tree> -DWORK=<directory> -P check_install.cmake
# Installs the build as anyone installs it outside a package, `cmake --install`
# into a prefix under WORK, and checks that exactly the program, its manual page,
# the README and the licence are installed: none of the files that only the
# Debian package carries.
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/installed_files.cmake")

file(REMOVE_RECURSE "${WORK}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${WORK}/prefix"
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
check_installed_files("${WORK}/prefix"
  bin/zodiac
  share/man/man1/zodiac.1.gz
  share/doc/zodiac/README.md
  share/doc/zodiac/LICENSE)
