# cmake -DMAP=<the program's link map> -DMUSL=<musl's library folder>
#       -DGCC=<GCC's runtime folder> -P check_link_map.cmake
# The static program (cmake/Musl.cmake) embeds musl and nothing else of a C or C++
# library: every file that its link map shows it loaded from outside the build, or
# took members of, is musl's, or GCC's crtbeginS.o, crtendS.o and libgcc.a; none is
# glibc's, libstdc++'s, libsupc++'s or libgcc_eh's (the unwinder). Of musl it
# embeds none of what the package's lintian override says it lacks: the resolver,
# iconv, locale loading, the dynamic loader, the memory allocator.
cmake_minimum_required(VERSION 3.25)

file(STRINGS "${MAP}" loaded REGEX "^LOAD /.*\\.[ao]$")
list(TRANSFORM loaded REPLACE "^LOAD " "")
file(STRINGS "${MAP}" members REGEX "^/[^ (]+\\.a\\([^)]+\\)")
list(TRANSFORM members REPLACE "[ \t].*$" "")
if(NOT members)
  message(FATAL_ERROR "${MAP} shows no archive member: not a static program's link map?")
endif()

set(faults "")
set(musl_members "")
foreach(item IN LISTS loaded members)
  string(REGEX REPLACE "\\(.*" "" file "${item}")
  file(REAL_PATH "${file}" real)
  get_filename_component(folder "${real}" DIRECTORY)
  get_filename_component(name "${real}" NAME)
  file(REAL_PATH "${MUSL}" musl_folder)
  file(REAL_PATH "${GCC}" gcc_folder)
  if(folder STREQUAL musl_folder)
    if(item MATCHES "\\(([^)]+)\\)$")
      list(APPEND musl_members "${CMAKE_MATCH_1}")
    endif()
  elseif(NOT (folder STREQUAL gcc_folder AND name MATCHES "^(crtbeginS\\.o|crtendS\\.o|libgcc\\.a)$"))
    list(APPEND faults "${item}")
  endif()
endforeach()
list(REMOVE_DUPLICATES faults)
if(faults)
  string(JOIN "\n  " faults ${faults})
  message(FATAL_ERROR "the program embeds more than musl and GCC's start files:\n  ${faults}")
endif()

# What the lintian override says that the program lacks, by the names of musl's sources.
set(absent
  "resolver=^(res_|dn_|dns_|getaddrinfo|gethostby|lookup_)"
  "iconv=^iconv"
  "locale loading=^(setlocale|newlocale|__get_locale|locale_map|uselocale)"
  "dynamic loader=^(dynlink|dlopen|dlsym|__dlsym|dlclose)"
  "memory allocator=^(malloc|lite_malloc|calloc|realloc|free|donate|aligned_alloc)\\.")
foreach(row IN LISTS absent)
  string(REGEX REPLACE "=.*" "" what "${row}")
  string(REGEX REPLACE "^[^=]*=" "" pattern "${row}")
  foreach(member IN LISTS musl_members)
    if(member MATCHES "${pattern}")
      message(FATAL_ERROR "the program embeds musl's ${what}: ${member}")
    endif()
  endforeach()
endforeach()
list(LENGTH musl_members count)
message(STATUS "musl alone, in ${count} members, with GCC's start files; "
               "no glibc, no C++ runtime, no resolver, iconv, locale loading, "
               "dynamic loader or allocator")
