# cmake -DCPACK=<cpack> -DCONFIG=<CPackConfig.cmake> -DWORK=<directory>
#       -DANSWERS=<input> -DEXPECTED=<output> -DLINTIAN=<lintian>
#       [-DLINT_SKIPPED=<why not>] [-DLINT_MISSING=ON]
#       [-DREADELF=<readelf> -DCOMPILE_COMMANDS=<compile_commands.json>]
#       [-DLINK_MAP=<the program's link map>] [-DSYSTEM_INSTALL=<ON|OFF>]
#       [-DEMULATOR=<command that runs the target's programs, its words split by |>]
#       -P check_package.cmake
# Makes the Debian package, has lintian check it (unless LINT_SKIPPED says why
# not: any error or warning fails; where LINT_MISSING says lintian should have,
# the last line says "Skipped", once everything else has passed), unpacks it into a root of its own under
# WORK, checks that it holds exactly the program, its manual page, its documents
# and its lintian overrides, and runs the installed command once (under
# EMULATOR, if given) on ANSWERS, its output going to a file: it must exit with status 0 having
# written the bytes of EXPECTED. Given COMPILE_COMMANDS, the build's compilation
# database, it also checks the hardening of the shipped binaries and of every
# compiled file (hardening.cmake). Given LINK_MAP, that of a program linked
# statically, it checks that the package's Built-Using field names the sources of
# what the program embeds, and its copyright file their licences (built_using.cmake).
# Given SYSTEM_INSTALL, as root, where it is ON or the environment's CI is true, it
# installs the package on this machine with dpkg, runs `zodiac` from PATH on
# ANSWERS and purges it again (system_install.cmake).
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/built_using.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/hardening.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/installed_files.cmake")
include("${CMAKE_CURRENT_LIST_DIR}/system_install.cmake")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    string(JOIN " " command ${ARGN})
    message(FATAL_ERROR "${command} failed (${status}): ${error}")
  endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/root")
run("${CPACK}" -G DEB --config "${CONFIG}" -B "${WORK}")
file(GLOB packages "${WORK}/*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one package in ${WORK}, found: ${packages}")
endif()

if(NOT LINT_SKIPPED)
  execute_process(
    COMMAND "${LINTIAN}" -I --pedantic --fail-on error,warning "${packages}"
    RESULT_VARIABLE status OUTPUT_VARIABLE report ERROR_VARIABLE error)
  if(NOT status EQUAL 0 OR report MATCHES "(^|\n)[EW]: ")
    message(FATAL_ERROR "lintian finds fault with the package (${status}):\n${report}${error}")
  endif()
  message(STATUS "lintian -I --pedantic: no error, no warning\n${report}")
else()
  message(STATUS "The package is not linted: ${LINT_SKIPPED}")
endif()

run(dpkg -x "${packages}" "${WORK}/root")

# The copyright file stands in for LICENSE.
check_installed_files("${WORK}/root"
  usr/bin/zodiac
  usr/share/man/man1/zodiac.1.gz
  usr/share/doc/zodiac/README.md
  usr/share/doc/zodiac/copyright
  usr/share/doc/zodiac/changelog.gz
  usr/share/lintian/overrides/zodiac)

if(COMPILE_COMMANDS)
  check_hardened_binaries("${READELF}" "${WORK}/root")
  check_hardened_compiles("${READELF}" "${COMPILE_COMMANDS}")
endif()
if(LINK_MAP)
  check_built_using("${packages}" "${LINK_MAP}" "${WORK}/root/usr/share/doc/zodiac/copyright")
endif()

string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(
  COMMAND ${emulator} "${WORK}/root/usr/bin/zodiac"
  INPUT_FILE "${ANSWERS}" OUTPUT_FILE "${WORK}/output" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the installed zodiac exited with ${status}")
endif()
run("${CMAKE_COMMAND}" -E compare_files "${WORK}/output" "${EXPECTED}")

if(DEFINED SYSTEM_INSTALL)
  execute_process(COMMAND id -u OUTPUT_VARIABLE uid OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(SYSTEM_INSTALL AND NOT uid STREQUAL "0")
    message(FATAL_ERROR "ZODIAC_TEST_SYSTEM_INSTALL asks to install the package, which needs root")
  elseif(SYSTEM_INSTALL OR ("$ENV{CI}" STREQUAL "true" AND uid STREQUAL "0"))
    check_system_install("${packages}" "${ANSWERS}" "${EXPECTED}" "${WORK}/output_from_path")
  else()
    message(STATUS "The package is not installed for real: only as root, where CI is true "
                   "or ZODIAC_TEST_SYSTEM_INSTALL is ON")
  endif()
endif()

if(LINT_MISSING)
  message(STATUS "Skipped: the package is not linted, for ${LINT_SKIPPED}; "
                 "all else passed")
endif()
