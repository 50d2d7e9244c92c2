# cmake -DICONV=<iconv> -DINPUT=<utf-8 fragment> -DOUTPUT=<fragment> -P gbk_escape.cmake
# Writes OUTPUT as INPUT encoded in GBK, each byte above 0x7F as an octal escape.
# Octal, because an escape then ends after three digits whatever follows it.
cmake_minimum_required(VERSION 3.25)
get_filename_component(directory "${OUTPUT}" DIRECTORY)
file(MAKE_DIRECTORY "${directory}")
execute_process(
  COMMAND "${ICONV}" -f UTF-8 -t GBK "${INPUT}"
  OUTPUT_FILE "${OUTPUT}.gbk"
  RESULT_VARIABLE status
  ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "iconv could not encode ${INPUT} in GBK (${status}): ${error}")
endif()
file(READ "${OUTPUT}.gbk" hex HEX)
file(REMOVE "${OUTPUT}.gbk")

set(source "// Generated from ${INPUT} by gbk_escape.cmake: edit that file, not this one.\n")
string(LENGTH "${hex}" digits)
if(digits GREATER 0)
  math(EXPR last "${digits} - 2")
  foreach(at RANGE 0 ${last} 2)
    string(SUBSTRING "${hex}" ${at} 2 byte)
    math(EXPR code "0x${byte}")
    if(code LESS 128)
      string(ASCII ${code} char)
      string(APPEND source "${char}")
    else()
      math(EXPR high "${code} / 64")
      math(EXPR middle "${code} / 8 % 8")
      math(EXPR low "${code} % 8")
      string(APPEND source "\\${high}${middle}${low}")
    endif()
  endforeach()
endif()
file(WRITE "${OUTPUT}" "${source}")
