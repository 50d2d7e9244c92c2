# cmake -DICONV=<iconv> -DINPUT=<utf-8 fragment> -DOUTPUT=<header> -DMACRO=<name>
#       -DNAMESPACE=<namespace> -DHEADERS=<a.h|b.h...> -P encode_fragment.cmake
# Writes OUTPUT as the header of the fragment INPUT: it includes HEADERS, which
# define MACRO_IN_GBK and MACRO_IN_UTF8, and holds in NAMESPACE the fragment twice,
# in GBK with its MACRO standing for MACRO_IN_GBK, then in UTF-8 with it standing
# for MACRO_IN_UTF8. Every byte of a character beyond ASCII is written as an octal
# escape: the header is plain ASCII, which every compiler copies byte for byte. A
# GBK trail byte may be ASCII itself (0x40 to 0x7E, a backslash among them), so
# every byte of a two-byte character is escaped. Octal, because an escape then ends
# after three digits whatever follows it.
cmake_minimum_required(VERSION 3.25)

# INPUT in `encoding` (GBK or UTF-8), escaped.
function(encoded encoding result)
  execute_process(
    COMMAND "${ICONV}" -f UTF-8 -t "${encoding}" "${INPUT}"
    OUTPUT_FILE "${OUTPUT}.${encoding}"
    RESULT_VARIABLE status
    ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "iconv could not encode ${INPUT} in ${encoding} (${status}): ${error}")
  endif()
  file(READ "${OUTPUT}.${encoding}" hex HEX)
  file(REMOVE "${OUTPUT}.${encoding}")

  set(source "")
  string(LENGTH "${hex}" digits)
  set(trail_due FALSE)
  if(digits GREATER 0)
    math(EXPR last "${digits} - 2")
    foreach(at RANGE 0 ${last} 2)
      string(SUBSTRING "${hex}" ${at} 2 byte)
      math(EXPR code "0x${byte}")
      if(code LESS 128 AND NOT trail_due)
        string(ASCII ${code} char)
        string(APPEND source "${char}")
      else()
        math(EXPR high "${code} / 64")
        math(EXPR middle "${code} / 8 % 8")
        math(EXPR low "${code} % 8")
        string(APPEND source "\\${high}${middle}${low}")
      endif()
      # The one GBK rule the build needs: 0x81 to 0xFE lead a two-byte character.
      if(encoding STREQUAL "GBK" AND NOT trail_due AND code GREATER_EQUAL 129
         AND code LESS_EQUAL 254)
        set(trail_due TRUE)
      else()
        set(trail_due FALSE)
      endif()
    endforeach()
  endif()
  if(NOT source MATCHES "\n$")
    string(APPEND source "\n")
  endif()
  set(${result} "${source}" PARENT_SCOPE)
endfunction()

get_filename_component(directory "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${directory}")
encoded(GBK in_gbk)
encoded(UTF-8 in_utf8)

set(header "// Generated from ${INPUT} by encode_fragment.cmake: edit that file.\n#pragma once\n\n")
string(REPLACE "|" ";" HEADERS "${HEADERS}")
foreach(included IN LISTS HEADERS)
  string(APPEND header "#include \"${included}\"\n")
endforeach()
string(APPEND header "\nnamespace ${NAMESPACE} {\n\n"
  "#define ${MACRO} ${MACRO}_IN_GBK\n${in_gbk}#undef ${MACRO}\n\n"
  "#define ${MACRO} ${MACRO}_IN_UTF8\n${in_utf8}#undef ${MACRO}\n\n"
  "}  // namespace ${NAMESPACE}\n")
file(WRITE "${OUTPUT}" "${header}")
