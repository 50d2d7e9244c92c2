# cmake -DPROGRAM=<zodiac> -DCASE=<transcripts/name> -DOUTPUT=<file> [-DEMULATOR=<a|b|c>]
#       [-DFEED=file|pipe|late_pipe] [-DICONV=<iconv>] -P run_transcript.cmake
# Runs the program with CASE.in as its standard input and checks that it exits with
# status 0 having written exactly the bytes of CASE.out. FEED says how the input
# comes: as the file itself (the default); through a pipe that cat fills (pipe); or
# through a pipe whose writer sends nothing until the program has written its first
# prompt, so that the program first waits on an empty pipe (late_pipe); or, for a
# Windows program, through cmd's own redirection, as a Windows user types it: cmd
# /c "zodiac.exe < answers.txt" (cmd). EMULATOR,
# its words separated by '|', runs a program built for another platform. ICONV, when
# given, shows a wrong output and the expected one in UTF-8.
cmake_minimum_required(VERSION 3.25)
string(REPLACE "|" ";" emulator "${EMULATOR}")
if(NOT FEED)
  set(FEED file)
endif()
file(REMOVE "${OUTPUT}")
if(FEED STREQUAL "file")
  execute_process(
    COMMAND ${emulator} "${PROGRAM}"
    INPUT_FILE "${CASE}.in"
    OUTPUT_FILE "${OUTPUT}"
    RESULT_VARIABLE status)
elseif(FEED STREQUAL "pipe")
  execute_process(
    COMMAND sh -c "input=$1; shift; cat \"$input\" | \"$@\"" sh "${CASE}.in" ${emulator} "${PROGRAM}"
    OUTPUT_FILE "${OUTPUT}"
    RESULT_VARIABLE status)
elseif(FEED STREQUAL "late_pipe")
  # The writer gives up waiting after a minute, and sends the answers anyway.
  execute_process(
    COMMAND sh -c [[
      input=$1; output=$2; shift 2
      {
        tries=0
        until [ -s "$output" ] || [ "$tries" -ge 600 ]; do sleep 0.1; tries=$((tries + 1)); done
        cat "$input"
      } | "$@" >"$output"
    ]] sh "${CASE}.in" "${OUTPUT}" ${emulator} "${PROGRAM}"
    RESULT_VARIABLE status)
elseif(FEED STREQUAL "cmd")
  # Wine's drive Z: is the root of the Unix file system. The paths hold no spaces,
  # and cmd /c quotes differently from any other program: none are quoted.
  string(REPLACE "/" "\\" program "Z:${PROGRAM}")
  string(REPLACE "/" "\\" answers "Z:${CASE}.in")
  execute_process(
    COMMAND ${emulator} cmd /c "${program}" < "${answers}"
    INPUT_FILE /dev/null
    OUTPUT_FILE "${OUTPUT}"
    RESULT_VARIABLE status)
else()
  message(FATAL_ERROR "FEED is file, pipe, late_pipe or cmd, not ${FEED}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} fed ${CASE}.in (${FEED}) exited with ${status}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -E compare_files "${OUTPUT}" "${CASE}.out"
  RESULT_VARIABLE different)
if(different)
  if(ICONV)
    foreach(which IN ITEMS "${OUTPUT}" "${CASE}.out")
      execute_process(COMMAND "${ICONV}" -f GBK -t UTF-8 "${which}" OUTPUT_VARIABLE text
                      ERROR_VARIABLE text)
      message("${which}, in UTF-8:\n${text}\n")
    endforeach()
  endif()
  message(FATAL_ERROR
    "${PROGRAM} fed ${CASE}.in (${FEED}) wrote ${OUTPUT}, not the bytes of ${CASE}.out")
endif()
