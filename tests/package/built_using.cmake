# Included by check_package.cmake. The Built-Using field of a package whose program
# is linked statically, against what its link map shows the program embeds.

# The Built-Using field of the package `package` names exactly the source packages,
# at their installed versions, of the files outside the build that the link map
# `map` shows in the program: the start files it loaded and the archives it took
# members from. Its copyright file `copyright` gives the licence of each.
function(check_built_using package map copyright)
  file(STRINGS "${map}" loaded REGEX "^LOAD /.*\\.o$")
  list(TRANSFORM loaded REPLACE "^LOAD " "")
  file(STRINGS "${map}" members REGEX "^/[^ (]+\\.a\\([^)]+\\)")
  list(TRANSFORM members REPLACE "\\(.*" "")
  set(embedded ${loaded} ${members})
  set(files "")
  foreach(file IN LISTS embedded)
    file(REAL_PATH "${file}" file)
    list(APPEND files "${file}")
  endforeach()
  list(REMOVE_DUPLICATES files)
  if(NOT files MATCHES "/libc\\.a(;|$)")
    message(FATAL_ERROR "${map} shows no member of libc.a in the program: ${files}")
  endif()

  execute_process(COMMAND dpkg-query --search ${files}
                  OUTPUT_VARIABLE owners COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL "(^|\n)[^ ,\n]+: " owners "${owners}")
  list(TRANSFORM owners REPLACE "^\n?(.*): $" "\\1")
  list(REMOVE_DUPLICATES owners)
  execute_process(
    COMMAND dpkg-query --show "--showformat=\${source:Package} (= \${source:Version})\\n" ${owners}
    OUTPUT_VARIABLE expected COMMAND_ERROR_IS_FATAL ANY)
  string(STRIP "${expected}" expected)
  string(REPLACE "\n" ";" expected "${expected}")
  list(REMOVE_DUPLICATES expected)
  list(SORT expected)

  execute_process(COMMAND dpkg-deb --field "${package}" Built-Using
                  OUTPUT_VARIABLE declared COMMAND_ERROR_IS_FATAL ANY)
  string(STRIP "${declared}" declared)
  string(REPLACE ", " ";" declared "${declared}")
  list(SORT declared)
  if(NOT declared STREQUAL expected)
    string(JOIN ", " declared ${declared})
    string(JOIN ", " expected ${expected})
    string(JOIN "\n  " files ${files})
    message(FATAL_ERROR "the package says Built-Using: ${declared}\nbut the program embeds "
                        "${expected}, from:\n  ${files}")
  endif()

  # The licence that each embedded source is under, as the copyright file must name it.
  set(licences "musl=MIT" "glibc=LGPL-2.1+" "gcc-[0-9]+=GPL-3+ with GCC-exception-3.1 exception")
  file(READ "${copyright}" text)
  foreach(source IN LISTS declared)
    set(licence "")
    foreach(row IN LISTS licences)
      string(REGEX REPLACE "=.*" "" name "${row}")
      if(source MATCHES "^${name} ")
        string(REGEX REPLACE "^[^=]*=" "" licence "${row}")
      endif()
    endforeach()
    if(NOT licence)
      message(FATAL_ERROR "the package embeds ${source}, whose licence this test does not know")
    endif()
    string(FIND "${text}" "\n\nLicense: ${licence}\n " at)
    if(at EQUAL -1)
      message(FATAL_ERROR "the copyright file has no \"License: ${licence}\" paragraph for ${source}")
    endif()
  endforeach()
  list(LENGTH files count)
  string(JOIN ", " declared ${declared})
  message(STATUS "Built-Using: ${declared}, as the link map shows (${count} files embedded)")
endfunction()
