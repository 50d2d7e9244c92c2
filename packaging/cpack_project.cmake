# Read by cpack (CPACK_PROJECT_CONFIG_FILE) before it stages the files of a
# package. The build's date, for every tool that cpack runs: strip writes it in
# a PE header, the Debian generator in the package's archives. A ZIP stores
# local times: make them UTC's, whatever the time zone of the build.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_ZODIAC_SOURCE_DATE_EPOCH}")
set(ENV{TZ} UTC0)

# The source package (CPackSourceConfig.cmake) holds what stage_sources.cmake copies,
# the files that git tracks, not the whole source directory with its build trees.
if(CPACK_PACKAGE_FILE_NAME STREQUAL CPACK_SOURCE_PACKAGE_FILE_NAME)
  set(CPACK_INSTALLED_DIRECTORIES "")
  set(CPACK_INSTALL_SCRIPTS "${CPACK_ZODIAC_SOURCE_DIR}/packaging/stage_sources.cmake")
endif()
