# Run by cpack (CPACK_PRE_BUILD_SCRIPTS) on the staged files of every package.
# Gives every file the build's SOURCE_DATE_EPOCH as its time and the usual modes
# whatever the umask (rw-r--r--, rwxr-xr-x), which the archives store, and drops the .comment section (compiler versions) from ELF binaries, as
# Debian's own packaging does.

file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND "${CPACK_ZODIAC_OBJCOPY}" --remove-section=.comment "${file}"
                    COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()

find_program(chmod chmod)
find_program(touch touch)
if(chmod AND touch)
  file(GLOB_RECURSE entries LIST_DIRECTORIES true "${CPACK_TEMPORARY_DIRECTORY}/*")
  execute_process(COMMAND "${chmod}" -R u=rwX,go=rX "${CPACK_TEMPORARY_DIRECTORY}"
                  COMMAND_ERROR_IS_FATAL ANY)
  execute_process(
    COMMAND "${touch}" -h -d "@${CPACK_ZODIAC_SOURCE_DATE_EPOCH}" "${CPACK_TEMPORARY_DIRECTORY}" ${entries}
    COMMAND_ERROR_IS_FATAL ANY)
endif()

# The installer carries its PATH editor, which NSIS stores with its file time: the
# copy it is given has the build's date, not the time it was linked.
if(CPACK_ZODIAC_PATH_ENTRY AND touch)
  set(dated_path_entry "${CPACK_TOPLEVEL_DIRECTORY}/path_entry.exe")
  file(COPY_FILE "${CPACK_ZODIAC_PATH_ENTRY}" "${dated_path_entry}")
  execute_process(
    COMMAND "${touch}" -d "@${CPACK_ZODIAC_SOURCE_DATE_EPOCH}" "${dated_path_entry}"
    COMMAND_ERROR_IS_FATAL ANY)
  set(CPACK_ZODIAC_PATH_ENTRY "${dated_path_entry}")
endif()
