# Run by cpack (CPACK_INSTALL_SCRIPTS, which cpack_project.cmake sets for the source
# package only): copies the files that git tracks in the source directory, as they
# are in it, into the package's staging directory. Nothing else goes in: no build
# tree, no editor's file, nothing untracked. stage.cmake then gives them the build's
# date and the usual modes.
if(NOT CPACK_ZODIAC_GIT)
  message(FATAL_ERROR "The source package is made from a git checkout, with git: "
                      "${CPACK_ZODIAC_SOURCE_DIR} was configured without git")
endif()
execute_process(
  COMMAND "${CPACK_ZODIAC_GIT}" -c core.quotePath=false ls-files
  WORKING_DIRECTORY "${CPACK_ZODIAC_SOURCE_DIR}"
  OUTPUT_VARIABLE tracked RESULT_VARIABLE status ERROR_VARIABLE error)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "The source package is made from a git checkout, and "
                      "${CPACK_ZODIAC_SOURCE_DIR} is none: ${error}")
endif()
string(STRIP "${tracked}" tracked)
# git quotes a name that holds a control character, a quote or a backslash.
if(tracked MATCHES "(^|\n)\"" OR tracked MATCHES ";")
  message(FATAL_ERROR "A tracked file's name cannot be copied as it is:\n${tracked}")
endif()
string(REPLACE "\n" ";" tracked "${tracked}")
foreach(file IN LISTS tracked)
  set(from "${CPACK_ZODIAC_SOURCE_DIR}/${file}")
  if(NOT EXISTS "${from}" OR IS_SYMLINK "${from}" OR IS_DIRECTORY "${from}")
    message(FATAL_ERROR "${file} is tracked but is not a file in ${CPACK_ZODIAC_SOURCE_DIR}: "
                        "commit what became of it")
  endif()
  get_filename_component(directory "${CMAKE_INSTALL_PREFIX}/${file}" DIRECTORY)
  file(MAKE_DIRECTORY "${directory}")
  file(COPY_FILE "${from}" "${CMAKE_INSTALL_PREFIX}/${file}")
endforeach()
