# cmake -DPROGRAM=<zodiac> -DCASE=<transcripts/name> -DOUTPUT=<file> [-DEMULATOR=<a|b|c>]
#       -P run_transcript.cmake
# Runs the program with CASE.in as its standard input (a file) and checks that it
# exits with status 0 having written exactly the bytes of CASE.out. EMULATOR, its
# words separated by '|', runs a program built for another platform.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" emulator "${EMULATOR}")
execute_process(
  COMMAND ${emulator} "${PROGRAM}"
  INPUT_FILE "${CASE}.in"
  OUTPUT_FILE "${OUTPUT}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} < ${CASE}.in exited with ${status}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}" "${CASE}.out"
  RESULT_VARIABLE different)
if(different)
  message(FATAL_ERROR "${PROGRAM} < ${CASE}.in wrote ${OUTPUT}, not the bytes of ${CASE}.out")
endif()
