# cmake -DICONV=<iconv> -DSCRIPTS=<cmake/ of the source> -DWORK=<directory>
#       -DFRAGMENT=<fragment.inc> -P check_texts.cmake
# Makes the header of the fixture FRAGMENT as the build makes the program's, and
# checks what it writes: the headers it needs, then the fragment in GBK with every
# byte of a GBK character escaped, its trail byte too where that is a backslash (嘰
# is 87 5C), then in UTF-8, each under its own meaning of the fragment's macro.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE "${WORK}")
execute_process(
  COMMAND "${CMAKE_COMMAND}" "-DICONV=${ICONV}" "-DINPUT=${FRAGMENT}" "-DOUTPUT=${WORK}/fragment.h"
          -DMACRO=ZODIAC_TEXT -DNAMESPACE=zodiac::texts "-DHEADERS=console/text.h|other.h"
          -P "${SCRIPTS}/encode_fragment.cmake"
  COMMAND_ERROR_IS_FATAL ANY)

file(READ "${WORK}/fragment.h" content)
set(expected [[
#pragma once

#include "console/text.h"
#include "other.h"

namespace zodiac::texts {

#define ZODIAC_TEXT ZODIAC_TEXT_IN_GBK
// A fixture: \207\134 is 87 5C in GBK, its trail byte a backslash.
ZODIAC_TEXT(first, "\207\134n")
ZODIAC_TEXT(joined,
            "a;b\n"
            "\312\256")
#undef ZODIAC_TEXT

#define ZODIAC_TEXT ZODIAC_TEXT_IN_UTF8
// A fixture: \345\230\260 is 87 5C in GBK, its trail byte a backslash.
ZODIAC_TEXT(first, "\345\230\260n")
ZODIAC_TEXT(joined,
            "a;b\n"
            "\345\215\201")
#undef ZODIAC_TEXT

}  // namespace zodiac::texts
]])
string(FIND "${content}" "${expected}" at)
if(NOT content MATCHES "^// Generated from [^\n]*fragment.inc" OR at EQUAL -1)
  message(FATAL_ERROR "${WORK}/fragment.h is not the header expected:\n${content}")
endif()
