# A program linked statically carries code of the libraries it is linked with:
# glibc's start files and the parts of libc.a that it calls, and GCC's runtime
# (crtbegin and crtend, libgcc's helpers and its unwinder, libgcc_eh). Debian
# policy (7.8) asks a package that embeds another package's code to name the
# source package and version it came from, in Built-Using, so that the archive
# keeps that source as long as the package. They are those of the Debian packages
# that hold this compiler's libc.a and libgcc.a.

# Sets `result` to the package's Built-Using value ("glibc (= 2.36-9), gcc-12 (=
# 12.2.0-14)"), empty where the program is linked dynamically or dpkg knows no
# package of those files.
function(zodiac_built_using result)
  set(${result} "" PARENT_SCOPE)
  if(NOT ZODIAC_STATIC OR WIN32)
    return()
  endif()
  find_program(ZODIAC_DPKG_QUERY dpkg-query)
  if(NOT ZODIAC_DPKG_QUERY)
    message(STATUS "No dpkg-query: the Debian package names no Built-Using source")
    return()
  endif()
  set(sources "")
  foreach(question IN ITEMS -print-file-name=libc.a -print-libgcc-file-name)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} ${question}
                    OUTPUT_VARIABLE library OUTPUT_STRIP_TRAILING_WHITESPACE
                    COMMAND_ERROR_IS_FATAL ANY)
    # dpkg knows each file by the path its package gives it: /usr/lib, not /lib.
    file(REAL_PATH "${library}" library)
    execute_process(COMMAND "${ZODIAC_DPKG_QUERY}" --search "${library}"
                    OUTPUT_VARIABLE owner RESULT_VARIABLE status ERROR_QUIET)
    if(NOT status EQUAL 0 OR NOT owner MATCHES "^([^ ,]+): ")
      message(WARNING "No Debian package holds ${library}: the Debian package cannot "
                      "name its source in Built-Using")
      continue()
    endif()
    execute_process(
      COMMAND "${ZODIAC_DPKG_QUERY}" --show "--showformat=\${source:Package} (= \${source:Version})"
              "${CMAKE_MATCH_1}"
      OUTPUT_VARIABLE source COMMAND_ERROR_IS_FATAL ANY)
    list(APPEND sources "${source}")
  endforeach()
  list(REMOVE_DUPLICATES sources)
  list(JOIN sources ", " sources)
  set(${result} "${sources}" PARENT_SCOPE)
endfunction()
