# Every target links zodiac_options, so warnings, sanitizers and linking are set in
# one place; the executables that ship call zodiac_link_statically, or on Linux
# zodiac_link_with_musl.
add_library(zodiac_options INTERFACE)

if(MSVC)
  target_compile_options(zodiac_options INTERFACE /W4 $<$<BOOL:${ZODIAC_WARNINGS_AS_ERRORS}>:/WX>)
else()
  target_compile_options(zodiac_options INTERFACE
    -Wall -Wextra -Wpedantic -Wconversion -Wshadow
    $<$<BOOL:${ZODIAC_WARNINGS_AS_ERRORS}>:-Werror>)
endif()

# Hardening: what Debian's dpkg-buildflags gives every package (hardening=+all), so
# that the program holds its lines in stack buffers behind a canary, cannot jump its
# stack past the guard page, lands indirect branches only on marked targets, has the
# C library calls whose sizes are known checked (glibc's _FORTIFY_SOURCE; musl has
# none), and keeps its relocations read-only once loaded. Position independence is
# the compilers' own default on Debian, as dpkg-buildflags assumes, and
# -static-pie's for the static program. Checking the stack and the string functions
# is ASan's job in the sanitizer build: fortified calls would bypass its
# interceptors. _FORTIFY_SOURCE needs the optimiser, and glibc: it is not asked
# for what is compiled over musl, whose headers have no fortified functions.
#
# Each of these only fills in what the builder's own flags (CXXFLAGS, LDFLAGS, as
# a distribution passes them) leave unsaid: given after them, it would override
# them, and a distribution's choice, such as _FORTIFY_SOURCE=3, would silently end
# as the project's.
string(TOUPPER "${CMAKE_BUILD_TYPE}" zodiac_build_type)
set(zodiac_given_compile_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${zodiac_build_type}}")
set(zodiac_given_link_flags
    "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${zodiac_build_type}}")
# Adds `flags` to every target's `kind` (COMPILE or LINK) options unless the
# builder's flags match `decided`.
function(zodiac_harden kind decided)
  if(kind STREQUAL "COMPILE" AND NOT zodiac_given_compile_flags MATCHES "${decided}")
    target_compile_options(zodiac_options INTERFACE ${ARGN})
  elseif(kind STREQUAL "LINK" AND NOT zodiac_given_link_flags MATCHES "${decided}")
    target_link_options(zodiac_options INTERFACE ${ARGN})
  endif()
endfunction()
set(zodiac_fortify "$<$<AND:$<CONFIG:Release,RelWithDebInfo,MinSizeRel>,$<NOT:$<STREQUAL:$<TARGET_PROPERTY:ZODIAC_C_LIBRARY>,musl>>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
if(CMAKE_SYSTEM_NAME STREQUAL "Linux" AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  zodiac_harden(COMPILE "-f(no-)?stack-clash-protection" -fstack-clash-protection)
  # Intel's CET: x86 only.
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i[3-6]86)$")
    zodiac_harden(COMPILE "-f(no-)?cf-protection" -fcf-protection)
  endif()
  if(NOT ZODIAC_SANITIZE)
    zodiac_harden(COMPILE "-f(no-)?stack-protector" -fstack-protector-strong)
    zodiac_harden(COMPILE "_FORTIFY_SOURCE" "${zodiac_fortify}")
  endif()
  zodiac_harden(LINK "relro" LINKER:-z,relro)
  zodiac_harden(LINK "-z,?(now|lazy)|bindnow" LINKER:-z,now)
elseif(MINGW)
  # Windows probes large frames itself (___chkstk_ms) and has no use for the
  # ELF-only flags; a stack canary is what MSVC gives every program (/GS). MinGW's
  # canary and fortified functions live in GCC's libssp, linked statically like
  # the rest (its guard comes from advapi32's CryptGenRandom). The linker
  # defaults to ASLR, high-entropy addresses and DEP; they are asked for so that
  # an older one does not leave them out.
  target_compile_options(zodiac_options INTERFACE -fstack-protector-strong ${zodiac_fortify})
  target_link_libraries(zodiac_options INTERFACE ssp)
  target_link_options(zodiac_options INTERFACE LINKER:--dynamicbase,--high-entropy-va,--nxcompat)
endif()

# Static linking. A statically linked program loads no library when it starts,
# which is most of what a run of a small dynamically linked C++ program costs; it
# is linked position-independent where the toolchain allows it, so that its
# addresses stay randomised, and then every object must be compiled as such.
if(ZODIAC_STATIC)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckLinkerFlag)
  if(NOT WIN32)
    check_linker_flag(CXX -static-pie ZODIAC_LINKER_HAS_STATIC_PIE)
  endif()
endif()
# On Linux the static program is compiled over musl and linked with it alone
# (cmake/Musl.cmake); the sanitizers and libFuzzer need glibc.
set(ZODIAC_MUSL OFF)
if(ZODIAC_STATIC AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
  if(ZODIAC_SANITIZE OR ZODIAC_FUZZ)
    message(FATAL_ERROR "ZODIAC_STATIC links the program with musl, which the sanitizers and "
                        "libFuzzer cannot run on: configure them with ZODIAC_STATIC off")
  endif()
  include("${CMAKE_CURRENT_LIST_DIR}/Musl.cmake")
  set(ZODIAC_MUSL ON)
endif()
# Links the executable `target` statically where ZODIAC_STATIC asks for it, with
# the toolchain's own C library (on Linux, zodiac_link_with_musl does).
function(zodiac_link_statically target)
  if(NOT ZODIAC_STATIC)
    return()
  endif()
  if(ZODIAC_LINKER_HAS_STATIC_PIE)
    target_link_options(${target} PRIVATE -static-pie)
  else()
    target_link_options(${target} PRIVATE -static)
  endif()
  # The link map beside it says which libraries' members the program embeds: the
  # Debian package names their sources (cmake/BuiltUsing.cmake), its test reads it.
  if(NOT WIN32)
    target_link_options(${target} PRIVATE "LINKER:-Map=$<TARGET_FILE:${target}>.map")
  endif()
endfunction()

# Every Windows program of the build, tests included, needs no DLL beside the
# system's: Wine, or a user's machine, has no MinGW runtime to offer.
if(MINGW)
  target_link_options(zodiac_options INTERFACE -static)
endif()

if(ZODIAC_SANITIZE)
  set(zodiac_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(zodiac_options INTERFACE ${zodiac_sanitizers})
  target_link_options(zodiac_options INTERFACE ${zodiac_sanitizers})
  # libstdc++'s own checks see what ASan cannot: an index past the end of an
  # std::array that lies inside a larger object.
  target_compile_definitions(zodiac_options INTERFACE _GLIBCXX_ASSERTIONS)
endif()

# Coverage feedback for libFuzzer in every target, not only in the fuzzers' own code.
if(ZODIAC_FUZZ)
  target_compile_options(zodiac_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
