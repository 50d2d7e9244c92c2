# cmake -DICONV=<iconv> -DENCODING=<GBK|UTF-8> -DINPUT=<utf-8 fragment> -DOUTPUT=<fragment>
#       -P encode_fragment.cmake
# Writes OUTPUT as INPUT encoded in ENCODING, every byte of a character beyond ASCII
# as an octal escape: the output is plain ASCII, which every compiler copies byte for
# byte. A GBK trail byte may be ASCII itself (0x40 to 0x7E, a backslash among them),
# so every byte of a two-byte character is escaped. Octal, because an escape then
# ends after three digits whatever follows it.
cmake_minimum_required(VERSION 3.25)
get_filename_component(directory "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${directory}")
execute_process(
  COMMAND "${ICONV}" -f UTF-8 -t "${ENCODING}" "${INPUT}"
  OUTPUT_FILE "${OUTPUT}.encoded"
  RESULT_VARIABLE status
  ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "iconv could not encode ${INPUT} in ${ENCODING} (${status}): ${error}")
endif()
file(READ "${OUTPUT}.encoded" hex HEX)
file(REMOVE "${OUTPUT}.encoded")

set(source "// Generated from ${INPUT} in ${ENCODING} by encode_fragment.cmake: edit that file.\n")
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
    if(ENCODING STREQUAL "GBK" AND NOT trail_due AND code GREATER_EQUAL 129 AND code LESS_EQUAL 254)
      set(trail_due TRUE)
    else()
      set(trail_due FALSE)
    endif()
  endforeach()
endif()
file(WRITE "${OUTPUT}" "${source}")
