# Every target links zodiac_options, so warnings and sanitizers are set in one place.
add_library(zodiac_options INTERFACE)

if(MSVC)
  target_compile_options(zodiac_options INTERFACE /W4 $<$<BOOL:${ZODIAC_WARNINGS_AS_ERRORS}>:/WX>)
else()
  target_compile_options(zodiac_options INTERFACE
    -Wall -Wextra -Wpedantic -Wconversion -Wshadow
    $<$<BOOL:${ZODIAC_WARNINGS_AS_ERRORS}>:-Werror>)
endif()

# Every Windows program of the build, tests included, needs no DLL beside the
# system's: Wine, or a user's machine, has no MinGW runtime to offer.
if(MINGW)
  target_link_options(zodiac_options INTERFACE -static)
endif()

if(ZODIAC_SANITIZE)
  set(zodiac_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_compile_options(zodiac_options INTERFACE ${zodiac_sanitizers})
  target_link_options(zodiac_options INTERFACE ${zodiac_sanitizers})
endif()

# Coverage feedback for libFuzzer in every target, not only in the fuzzers' own code.
if(ZODIAC_FUZZ)
  target_compile_options(zodiac_options INTERFACE -fsanitize=fuzzer-no-link)
endif()
