# Run by cpack (CPACK_POST_BUILD_SCRIPTS) on the packages it has made. The
# Debian generator gives the members of a .deb the modes that the umask gave
# its own temporary files; rebuilt by ar in deterministic mode they are the same
# everywhere (rw-r--r--, owner 0, time 0), in the same order.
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
  file(REMOVE "${package}")
  execute_process(COMMAND "${CPACK_ZODIAC_AR}" rcSD "${package}" ${order}
                  WORKING_DIRECTORY "${members}" COMMAND_ERROR_IS_FATAL ANY)
  file(REMOVE_RECURSE "${members}")
endforeach()
