# Included by check_package.cmake. The Built-Using field of a package whose program
# is linked statically, against what its link map shows the program embeds.

# Where Debian keeps each library that a static program may embed, and the source
# package that builds it: a path pattern, the source's name (\\1 is the pattern's
# first group) and the licence that the copyright file must give it. The field is
# made by asking dpkg who owns each file (cmake/BuiltUsing.cmake); this table holds
# what Debian's layout says instead, so that the two meet only where both are right.
# The files a link map shows the program embeds: what the field is made of, read once.
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/BuiltUsing.cmake")

set(zodiac_embedded_sources
  "^/usr/lib/[^/]+-linux-musl[^/]*/|musl|MIT"
  "^/usr/lib/gcc/[^/]+/([0-9]+)/|gcc-\\1|GPL-3+ with GCC-exception-3.1 exception"
  "^/usr/lib/gcc-cross/[^/]+/([0-9]+)/|gcc-\\1-cross|GPL-3+ with GCC-exception-3.1 exception")

# The Built-Using field of the package `package` names each source package of the
# files outside the build that the link map `map` shows in the program (the start
# files it loaded, the archives it took members from) once, at a version, and
# nothing else. Its copyright file `copyright` gives the licence of each.
function(check_built_using package map copyright)
  zodiac_embedded_files("${map}" files)
  if(NOT files MATCHES "/libc\\.a(;|$)")
    message(FATAL_ERROR "${map} shows no member of libc.a in the program: ${files}")
  endif()

  # The sources that the map calls for, with their licences.
  set(expected "")
  set(licences "")
  foreach(file IN LISTS files)
    set(source "")
    foreach(row IN LISTS zodiac_embedded_sources)
      string(REPLACE "|" ";" row "${row}")
      list(GET row 0 pattern)
      list(GET row 1 name)
      list(GET row 2 licence)
      if(file MATCHES "${pattern}")
        string(REGEX REPLACE "${pattern}.*" "${name}" source "${file}")
        break()
      endif()
    endforeach()
    if(NOT source)
      message(FATAL_ERROR "the program embeds ${file}, whose source this test does not know")
    endif()
    if(NOT source IN_LIST expected)
      list(APPEND expected "${source}")
      list(APPEND licences "${licence}")
    endif()
  endforeach()

  execute_process(COMMAND dpkg-deb --field "${package}" Built-Using
                  OUTPUT_VARIABLE field COMMAND_ERROR_IS_FATAL ANY)
  string(STRIP "${field}" field)
  string(REPLACE ", " ";" declared "${field}")
  set(named "")
  foreach(entry IN LISTS declared)
    # A source package's name, and the exact version of it, as Debian writes them.
    if(NOT entry MATCHES "^([a-z0-9][a-z0-9.+-]+) \\(= [0-9][A-Za-z0-9.+~:-]*\\)$")
      message(FATAL_ERROR "Built-Using: ${field}\nholds \"${entry}\", not \"source (= version)\"")
    endif()
    list(APPEND named "${CMAKE_MATCH_1}")
  endforeach()
  set(sorted_named ${named})
  list(SORT sorted_named)
  set(sorted_expected ${expected})
  list(SORT sorted_expected)
  if(NOT named STREQUAL sorted_named OR NOT sorted_named STREQUAL sorted_expected)
    string(JOIN ", " sorted_expected ${sorted_expected})
    string(JOIN "\n  " files ${files})
    message(FATAL_ERROR "the package says Built-Using: ${field}\nbut the program embeds, in "
                        "that order, the sources ${sorted_expected}, from:\n  ${files}")
  endif()

  file(READ "${copyright}" text)
  foreach(source licence IN ZIP_LISTS expected licences)
    string(FIND "${text}" "\n\nLicense: ${licence}\n " at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the copyright file has no \"License: ${licence}\" paragraph for ${source}")
    endif()
  endforeach()
  list(LENGTH files count)
  message(STATUS "Built-Using: ${field}, as the link map shows (${count} files embedded)")
endfunction()
