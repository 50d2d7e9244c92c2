# cmake -DREADELF=<readelf> -DPROGRAM=<program> -DPAGE=<largest page size, in bytes>
#       -P check_page_alignment.cmake
# The program loads on a kernel whose pages are PAGE bytes, or any smaller power of
# two: each LOAD segment is aligned to PAGE at least, and its file offset agrees with
# its address modulo PAGE, as mmap needs.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${READELF}" -lW "${PROGRAM}"
                OUTPUT_VARIABLE headers COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCHALL "\n *LOAD +0x[0-9a-f]+ +0x[0-9a-f]+ +0x[0-9a-f]+ +0x[0-9a-f]+ +0x[0-9a-f]+ [RWE ]+ 0x[0-9a-f]+"
       loads "${headers}")
if(NOT loads)
  message(FATAL_ERROR "${PROGRAM} has no LOAD segment:\n${headers}")
endif()
foreach(load IN LISTS loads)
  string(REGEX MATCHALL "0x[0-9a-f]+" numbers "${load}")
  list(GET numbers 0 offset)
  list(GET numbers 1 address)
  list(GET numbers 5 align)
  math(EXPR align "${align}")
  math(EXPR skew "(${address} - ${offset}) % ${PAGE}")
  math(EXPR short "${align} % ${PAGE}")
  if(align LESS PAGE OR NOT short EQUAL 0 OR NOT skew EQUAL 0)
    string(STRIP "${load}" load)
    message(FATAL_ERROR "${PROGRAM} does not load on ${PAGE}-byte pages:\n  ${load}")
  endif()
endforeach()
list(LENGTH loads count)
message(STATUS "${count} LOAD segments, each aligned to ${PAGE} bytes")
