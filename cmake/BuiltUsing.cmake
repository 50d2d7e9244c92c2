# A program linked statically carries code of the libraries it is linked with: for
# the Linux program, musl's start files and the members of its libc.a that it
# calls, and GCC's crtbeginS.o and crtendS.o (cmake/Musl.cmake). Debian policy
# (7.8) asks a package that embeds another package's code to name the source
# package and version it came from, in Built-Using, so that the archive keeps that
# source as long as the package. They are taken from the program's link map, when
# the package is made (packaging/normalise_deb.cmake): the Debian packages that
# hold the files it loaded from outside the build, and the archives it took
# members from. Included in script mode too.

# The files outside the build that the link map `map` shows in the program, real
# paths (dpkg knows /usr/lib, not /lib), in `result`.
function(zodiac_embedded_files map result)
  file(STRINGS "${map}" loaded REGEX "^LOAD /.*\\.o$")
  list(TRANSFORM loaded REPLACE "^LOAD " "")
  file(STRINGS "${map}" members REGEX "^/[^ (]+\\.a\\([^)]+\\)")
  list(TRANSFORM members REPLACE "\\(.*" "")
  set(files "")
  foreach(file IN LISTS loaded members)
    file(REAL_PATH "${file}" file)
    list(APPEND files "${file}")
  endforeach()
  list(REMOVE_DUPLICATES files)
  set(${result} "${files}" PARENT_SCOPE)
endfunction()

# Sets `result` to the Built-Using value of a program whose link map is `map`
# ("gcc-12 (= 12.2.0-14), musl (= 1.2.3-1)"), the sources sorted by name. Stops
# where dpkg knows no package of an embedded file.
function(zodiac_built_using map result)
  zodiac_embedded_files("${map}" files)
  execute_process(COMMAND dpkg-query --search ${files}
                  OUTPUT_VARIABLE owners RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "No Debian package holds some of what the program embeds, whose "
                        "source Built-Using must name: ${error}")
  endif()
  string(REGEX MATCHALL "(^|\n)[^ ,\n]+: " owners "${owners}")
  list(TRANSFORM owners REPLACE "^\n?(.*): $" "\\1")
  list(REMOVE_DUPLICATES owners)
  execute_process(
    COMMAND dpkg-query --show "--showformat=\${source:Package} (= \${source:Version})\\n" ${owners}
    OUTPUT_VARIABLE sources COMMAND_ERROR_IS_FATAL ANY)
  string(STRIP "${sources}" sources)
  string(REPLACE "\n" ";" sources "${sources}")
  list(REMOVE_DUPLICATES sources)
  list(SORT sources)
  list(JOIN sources ", " sources)
  set(${result} "${sources}" PARENT_SCOPE)
endfunction()
