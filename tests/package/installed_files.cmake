# Included by the checks of an install. Fails unless the files under `root` (not
# counting directories) are exactly the paths that follow, relative to it, and
# says which are missing and which are not expected.
function(check_installed_files root)
  file(GLOB_RECURSE found LIST_DIRECTORIES false RELATIVE "${root}" "${root}/*")
  set(expected ${ARGN})
  list(SORT found)
  list(SORT expected)
  if(NOT found STREQUAL expected)
    set(missing ${expected})
    list(REMOVE_ITEM missing ${found})
    set(unexpected ${found})
    list(REMOVE_ITEM unexpected ${expected})
    string(JOIN " " missing ${missing})
    string(JOIN " " unexpected ${unexpected})
    message(FATAL_ERROR "${root} holds other files than expected:\n"
                        "  missing: ${missing}\n  not expected: ${unexpected}")
  endif()
  string(JOIN " " found ${found})
  message(STATUS "${root}: ${found}")
endfunction()
