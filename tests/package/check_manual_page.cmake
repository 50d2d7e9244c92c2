# cmake -DGROFF=<groff> -DPAGE=<manual page> -P check_manual_page.cmake
# Formats the manual page as man(1) would and fails on any warning.
cmake_minimum_required(VERSION 3.25)
execute_process(
  COMMAND "${GROFF}" -k -man -Tutf8 -ww -z "${PAGE}"
  RESULT_VARIABLE status ERROR_VARIABLE warnings)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${PAGE} does not format cleanly (${status}):\n${warnings}")
endif()
