# cmake -DSOURCE=<source tree> -DWORK=<directory> -DCXX=<compiler> -P check_musl_missing.cmake
# Configures the static program with musl's folders pointing at nothing, as on a
# machine without musl-dev: the configure must stop with one sentence that says
# what to install and names a command that needs no musl.
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${WORK}" "-DCMAKE_CXX_COMPILER=${CXX}"
          -DZODIAC_STATIC=ON -DBUILD_TESTING=OFF "-DZODIAC_MUSL_INCLUDE_DIR=${WORK}/none"
          "-DZODIAC_MUSL_LIBRARY_DIR=${WORK}/none"
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE error)
file(REMOVE_RECURSE "${WORK}")
if(status EQUAL 0)
  message(FATAL_ERROR "The configure went on without musl")
endif()
# CMake wraps the message over indented lines: read it as one line.
string(REGEX MATCH "CMake Error at [^\n]*\n(.*)\nCall Stack" message "${error}")
string(REGEX REPLACE "[ \n]+" " " message "${CMAKE_MATCH_1}")
string(STRIP "${message}" message)
if(NOT message MATCHES "^The static program is linked with musl, and .* is missing: install musl")
  message(FATAL_ERROR "Not the message of a missing musl: ${error}")
endif()
if(message MATCHES ";" OR NOT message MATCHES "\\.$" OR message MATCHES "\\. [A-Z]")
  message(FATAL_ERROR "Not one sentence: ${message}")
endif()
if(NOT message MATCHES "`cmake --workflow --preset debug`")
  message(FATAL_ERROR "It names no preset that needs no musl: ${message}")
endif()
