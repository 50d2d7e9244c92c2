# cmake -DICONV=<iconv> -DSCRIPTS=<cmake/ of the source> -DWORK=<directory>
#       -DFRAGMENT=<fragment.inc> -P check_texts.cmake
# Encodes the fixture FRAGMENT in GBK and in UTF-8, and tabulates its texts, as the
# build does with the program's, and checks what they write: every byte of a GBK
# character escaped, its trail byte too where that is a backslash (嘰 is 87 5C); a
# text of joined literals one text, its ';' kept; quotes in comments no text.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
foreach(encoding IN ITEMS GBK UTF-8)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" "-DICONV=${ICONV}" "-DENCODING=${encoding}" "-DINPUT=${FRAGMENT}"
            "-DOUTPUT=${WORK}/${encoding}.inc" -P "${SCRIPTS}/encode_fragment.cmake"
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
execute_process(
  COMMAND "${CMAKE_COMMAND}" "-DGBK=${WORK}/GBK.inc" "-DUTF8=${WORK}/UTF-8.inc"
          "-DOUTPUT=${WORK}/forms.inc" -P "${SCRIPTS}/text_forms.cmake"
  COMMAND_ERROR_IS_FATAL ANY)

function(expect file wanted)
  file(READ "${file}" content)
  string(FIND "${content}" "${wanted}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} lacks ${wanted}:\n${content}")
  endif()
endfunction()

expect("${WORK}/GBK.inc" [["\207\134n"]])
expect("${WORK}/UTF-8.inc" [["\345\230\260n"]])
file(STRINGS "${WORK}/forms.inc" rows REGEX "^{")
list(LENGTH rows count)
if(NOT count EQUAL 2)
  message(FATAL_ERROR "${WORK}/forms.inc holds ${count} texts, not 2")
endif()
expect("${WORK}/forms.inc" [[{"\207\134n", "\345\230\260n"},]])
expect("${WORK}/forms.inc" [[{"a\073b\n"
    "\312\256", "a\073b\n"
    "\345\215\201"},]])
