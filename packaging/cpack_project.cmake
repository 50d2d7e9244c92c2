# Read by cpack (CPACK_PROJECT_CONFIG_FILE) before it stages the files of a
# package. The build's date, for every tool that cpack runs: strip writes it in
# a PE header, the Debian generator in the package's archives. A ZIP stores
# local times: make them UTC's, whatever the time zone of the build.
set(ENV{SOURCE_DATE_EPOCH} "${CPACK_ZODIAC_SOURCE_DATE_EPOCH}")
set(ENV{TZ} UTC0)
