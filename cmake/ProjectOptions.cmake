# Every target links zodiac_options, so warnings, sanitizers and linking are set in
# one place; the executables that ship call zodiac_link_statically.
add_library(zodiac_options INTERFACE)

if(MSVC)
  target_compile_options(zodiac_options INTERFACE /W4 $<$<BOOL:${ZODIAC_WARNINGS_AS_ERRORS}>:/WX>)
else()
  target_compile_options(zodiac_options INTERFACE
    -Wall -Wextra -Wpedantic -Wconversion -Wshadow
    $<$<BOOL:${ZODIAC_WARNINGS_AS_ERRORS}>:-Werror>)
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
# Links the executable `target` statically where ZODIAC_STATIC asks for it.
function(zodiac_link_statically target)
  if(NOT ZODIAC_STATIC)
    return()
  endif()
  if(ZODIAC_LINKER_HAS_STATIC_PIE)
    target_link_options(${target} PRIVATE -static-pie)
  else()
    target_link_options(${target} PRIVATE -static)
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
