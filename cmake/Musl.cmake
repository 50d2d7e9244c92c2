# The shipped Linux program is linked statically, as a static-pie, against musl, the
# C library of Debian's musl-dev, and against nothing else: no glibc, and no C++
# runtime (neither libstdc++ nor libsupc++, nor libgcc_eh's unwinder). A run then
# starts in about a thousand instructions where glibc's static start-up takes tens
# of thousands, and the program carries only what it calls: musl's start files,
# string functions, strtod and system call wrappers, under musl's MIT licence.
#
# How. GCC compiles the program's sources with the C++ headers of its own
# libstdc++ in front of musl's C headers (-nostdinc, then libstdc++'s folders,
# musl's include folder and GCC's own, for its intrinsics, in the order that
# musl-gcc uses for C); and links them with -nostdlib, naming every file itself:
# musl's rcrt1.o (the start file that relocates a static-pie), crti.o and crtn.o
# and libc.a, GCC's crtbeginS.o and crtendS.o, and libgcc.a for any helper the
# compiler calls. rcrt1.o leaves the relocated data (RELRO) writable, where a
# loader would protect it: the program does that itself
# (src/console/musl_relro.cpp). g++ would add libstdc++ (built for glibc) and libm
# to the link; here nothing adds them.
#
# Why that is sound. The program uses only the header-only parts of the C++
# library (string_view, array, optional, algorithm, concepts): inline templates and
# constants that compile to plain code calling nothing in libstdc++. It throws no
# exception, uses no RTTI and allocates nothing (doc/DEVELOPING.md's house rule),
# and its objects are compiled with -fno-exceptions and -fno-rtti. What libstdc++'s
# headers take from the C library they include from musl's headers, so every C type
# and declaration is musl's own. Of the two headers that Debian configured for
# glibc, bits/c++config.h only says which C functions exist (where musl lacked one,
# the compile would fail, not the program), and bits/os_defines.h, which asks
# glibc's version (__GLIBC_PREREQ), is replaced by the generic one that GCC's
# libstdc++ has for musl (cmake/musl/bits/os_defines.h). Anything that would need
# the compiled C++ library (an exception that a header throws, std::string's or any
# other operator new or delete, a pure virtual call) leaves a symbol that only
# libstdc++ or libsupc++ defines, and the link fails: the house rule is enforced
# at build time.
#
# Why GCC with libstdc++'s headers, not Clang with libc++'s. GCC 12 is the compiler
# that builds and tests everything else on Linux, so the program runs the code of
# the very headers that the unit tests exercise; it needs nothing beyond musl-dev.
# Debian's libc++ (libc++-dev) is configured for glibc too, so it would be no more
# musl's own, and would add a second compiler and C++ library to what the
# shipped program is made with.
#
# The unit tests, sanitizers, fuzzers and the debug build stay on glibc: they link
# GoogleTest, ASan and libFuzzer, which musl cannot host. The release tree
# therefore compiles the program's sources twice: into the libraries the tests link
# (glibc) and into the program (musl). Windows builds do not include this file.

set(ZODIAC_MUSL_TRIPLET "${CMAKE_LIBRARY_ARCHITECTURE}")
string(REGEX REPLACE "-gnu[^-]*$" "-musl" ZODIAC_MUSL_TRIPLET "${ZODIAC_MUSL_TRIPLET}")
set(ZODIAC_MUSL_INCLUDE_DIR "/usr/include/${ZODIAC_MUSL_TRIPLET}" CACHE PATH
    "musl's C headers (Debian: musl-dev)")
set(ZODIAC_MUSL_LIBRARY_DIR "/usr/lib/${ZODIAC_MUSL_TRIPLET}" CACHE PATH
    "musl's libc.a and start files (Debian: musl-dev)")

# One string, not a list: set() with several strings would join them with a ';'.
string(CONCAT zodiac_musl_needed
       "build a program linked dynamically with the system's C library, which needs no "
       "musl and builds with Clang too: `cmake --workflow --preset debug` with the presets, "
       "or a configure with -DZODIAC_STATIC=OFF without them")
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  message(FATAL_ERROR "The static program is built with GCC over musl (cmake/Musl.cmake), and "
    "the C++ compiler is ${CMAKE_CXX_COMPILER_ID}: configure with CXX=g++, or "
    "${zodiac_musl_needed}.")
endif()
foreach(file IN ITEMS "${ZODIAC_MUSL_INCLUDE_DIR}/stdlib.h" "${ZODIAC_MUSL_LIBRARY_DIR}/libc.a"
                      "${ZODIAC_MUSL_LIBRARY_DIR}/rcrt1.o" "${ZODIAC_MUSL_LIBRARY_DIR}/crti.o"
                      "${ZODIAC_MUSL_LIBRARY_DIR}/crtn.o")
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "The static program is linked with musl, and ${file} is missing: install "
      "musl (Debian: musl-dev), point ZODIAC_MUSL_INCLUDE_DIR and ZODIAC_MUSL_LIBRARY_DIR at it, "
      "or ${zodiac_musl_needed}.")
  endif()
endforeach()

# libstdc++'s folders as g++ searches them (the target's own and backward/ too),
# after this folder's bits/os_defines.h, the one GCC's libstdc++ has for musl.
set(zodiac_musl_cxx_includes "-isystem${CMAKE_CURRENT_LIST_DIR}/musl")
foreach(folder IN LISTS CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES)
  if(folder MATCHES "/c\\+\\+/")
    list(APPEND zodiac_musl_cxx_includes "-isystem${folder}")
  endif()
endforeach()
if(zodiac_musl_cxx_includes MATCHES "^[^;]*$")
  message(FATAL_ERROR "The C++ compiler searches no libstdc++ folder: "
                      "${CMAKE_CXX_IMPLICIT_INCLUDE_DIRECTORIES}")
endif()
# GCC's own files: its headers (intrinsics), start files and helpers.
foreach(name IN ITEMS include crtbeginS.o crtendS.o libgcc.a)
  execute_process(COMMAND "${CMAKE_CXX_COMPILER}" "-print-file-name=${name}"
                  OUTPUT_VARIABLE found OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  if(NOT IS_ABSOLUTE "${found}" OR NOT EXISTS "${found}")
    message(FATAL_ERROR "GCC has no ${name} (${found})")
  endif()
  string(MAKE_C_IDENTIFIER "${name}" key)
  set(zodiac_gcc_${key} "${found}")
endforeach()

# What a target compiled over musl and linked with it gets (zodiac_link_with_musl).
#
# Its size. Nothing in the program unwinds (no exception, no backtrace), so its
# objects carry no unwind tables, and the link drops every function and datum that
# nothing calls, musl's libc.a being compiled a function to a section too. That
# keeps the code and read-only data of the aarch64 program in less than 64 KiB less
# its RELRO part: ld aligns the end of RELRO to the largest page size, 64 KiB there,
# and the file offset of a segment must agree with its address modulo that size, so
# a few bytes more and the file grows by up to 64 KiB of padding (see
# doc/PACKAGING.md, where the other ways out and what they cost are weighed).
add_library(zodiac_musl INTERFACE)
target_compile_options(zodiac_musl INTERFACE
  -nostdinc ${zodiac_musl_cxx_includes} "-isystem${ZODIAC_MUSL_INCLUDE_DIR}"
  "-isystem${zodiac_gcc_include}" -fno-exceptions -fno-rtti
  -fno-asynchronous-unwind-tables -fno-unwind-tables -ffunction-sections -fdata-sections)
target_link_options(zodiac_musl INTERFACE
  -nostdlib -static-pie "${ZODIAC_MUSL_LIBRARY_DIR}/rcrt1.o" "${ZODIAC_MUSL_LIBRARY_DIR}/crti.o"
  "${zodiac_gcc_crtbeginS_o}" LINKER:--gc-sections)
# An ARM kernel's pages are 4, 16 or 64 KiB: segments aligned to the largest load on
# all three.
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "aarch64")
  target_link_options(zodiac_musl INTERFACE LINKER:-z,max-page-size=65536)
endif()
# After the program's objects, in this order: the C library, GCC's helpers, the end files.
target_link_libraries(zodiac_musl INTERFACE
  "${ZODIAC_MUSL_LIBRARY_DIR}/libc.a" "${zodiac_gcc_libgcc_a}" "${zodiac_gcc_crtendS_o}"
  "${ZODIAC_MUSL_LIBRARY_DIR}/crtn.o")

# Compiles the executable `target` over musl and links it statically with musl, as a
# static-pie, writing its link map beside it: the Debian package names the sources
# of what it embeds (cmake/BuiltUsing.cmake), and its test reads the map.
function(zodiac_link_with_musl target)
  target_link_libraries(${target} PRIVATE zodiac_musl)
  set_target_properties(${target} PROPERTIES ZODIAC_C_LIBRARY musl)
  target_link_options(${target} PRIVATE "LINKER:-Map=$<TARGET_FILE:${target}>.map")
endfunction()
