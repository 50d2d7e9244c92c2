# Run by cpack (CPACK_POST_BUILD_SCRIPTS) on the packages it has made. The
# Debian generator gives the members of a .deb the modes that the umask gave
# its own temporary files; rebuilt by ar in deterministic mode they are the same
# everywhere (rw-r--r--, owner 0, time 0), in the same order.
#
# The generator writes no Built-Using field either: where the program is linked
# statically, the sources of what its link map shows it embeds
# (cmake/BuiltUsing.cmake) go into the control file, in the generator's
# alphabetical order, and the control archive is made again as the generator made
# it: its members in the same order, with their modes, owned by root, dated by the
# build; gzip stores no name or time.

if(CPACK_ZODIAC_LINK_MAP)
  include("${CPACK_ZODIAC_BUILT_USING_SCRIPT}")
  zodiac_built_using("${CPACK_ZODIAC_LINK_MAP}" CPACK_ZODIAC_BUILT_USING)
endif()

# Adds the Built-Using field to the control file in the archive `control_tar`.
function(add_built_using control_tar)
  set(unpacked "${control_tar}.unpacked")
  file(REMOVE_RECURSE "${unpacked}")
  file(MAKE_DIRECTORY "${unpacked}")
  execute_process(COMMAND "${CPACK_ZODIAC_TAR}" -tzf "${control_tar}"
                  OUTPUT_VARIABLE entries COMMAND_ERROR_IS_FATAL ANY)
  string(STRIP "${entries}" entries)
  string(REPLACE "\n" ";" entries "${entries}")
  execute_process(COMMAND "${CPACK_ZODIAC_TAR}" -xpzf "${control_tar}"
                  WORKING_DIRECTORY "${unpacked}" COMMAND_ERROR_IS_FATAL ANY)
  file(READ "${unpacked}/control" fields)
  string(FIND "${fields}" "\nDescription: " at)
  if(at EQUAL -1 OR fields MATCHES "(^|\n)Built-Using:")
    message(FATAL_ERROR "cannot add Built-Using to this control file:\n${fields}")
  endif()
  string(REPLACE "\nDescription: " "\nBuilt-Using: ${CPACK_ZODIAC_BUILT_USING}\nDescription: "
         fields "${fields}")
  file(WRITE "${unpacked}/control" "${fields}")
  file(REMOVE "${control_tar}")
  string(REGEX REPLACE "\\.gz$" "" tar "${control_tar}")
  execute_process(
    COMMAND "${CPACK_ZODIAC_TAR}" --create --file "${tar}" --format=gnu --no-recursion
            --owner=root:0 --group=root:0 "--mtime=@${CPACK_ZODIAC_SOURCE_DATE_EPOCH}" ${entries}
    WORKING_DIRECTORY "${unpacked}" COMMAND_ERROR_IS_FATAL ANY)
  execute_process(COMMAND "${CPACK_ZODIAC_GZIP}" -9n "${tar}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${unpacked}")
endfunction()

foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(members "${package}.members")
  file(REMOVE_RECURSE "${members}")
  file(MAKE_DIRECTORY "${members}")
  execute_process(COMMAND "${CPACK_ZODIAC_AR}" t "${package}"
                  OUTPUT_VARIABLE order COMMAND_ERROR_IS_FATAL ANY)
  string(STRIP "${order}" order)
  string(REPLACE "\n" ";" order "${order}")
  execute_process(COMMAND "${CPACK_ZODIAC_AR}" x "${package}"
                  WORKING_DIRECTORY "${members}" COMMAND_ERROR_IS_FATAL ANY)
  if(CPACK_ZODIAC_LINK_MAP)
    add_built_using("${members}/control.tar.gz")
  endif()
  file(REMOVE "${package}")
  execute_process(COMMAND "${CPACK_ZODIAC_AR}" rcSD "${package}" ${order}
                  WORKING_DIRECTORY "${members}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${members}")
endforeach()
